#include "base/escape_controls.h"

#include <cstdint>

namespace kel {

namespace {

// The length of the well-formed UTF-8 letter at the start of s and its code
// point, or 0 when it is none.
std::size_t utf8_letter(std::string_view s, std::uint32_t& code) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = b(0);
    std::size_t n = 0;
    std::uint32_t least = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2, code = lead & 0x1f, least = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3, code = lead & 0x0f, least = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xc0) != 0x80) return 0;
        code = code << 6 | (b(i) & 0x3f);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return n;
}

}  // namespace

std::string escape_controls(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size());
    const auto escape = [&](char ch) {
        const auto c = static_cast<std::uint8_t>(ch);
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<std::uint8_t>(bytes[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f || c == '\\')
                escape(bytes[i]);
            else
                out.push_back(bytes[i]);
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        if (const std::size_t n = utf8_letter(bytes.substr(i), code)) {
            // U+0080-U+009F are the C1 controls (CSI, OSC) in UTF-8.
            for (std::size_t k = 0; k < n; ++k)
                if (code < 0xa0)
                    escape(bytes[i + k]);
                else
                    out.push_back(bytes[i + k]);
            i += n;
            continue;
        }
        // A byte of no UTF-8 letter: 0x80-0x9f are the C1 controls to a
        // terminal of 8-bit characters; the others are letters there.
        if (c < 0xa0)
            escape(bytes[i]);
        else
            out.push_back(bytes[i]);
        ++i;
    }
    return out;
}

}  // namespace kel
