/*
 * Converts text between UTF-8 and code page 866 at run time. Incoming text is decoded a character
 * at a time and looked up in the high table; outgoing bytes become code points that one shared
 * encoder writes as UTF-8. The two outgoing conversions differ only for bytes 0 to 31 and 127.
 */
#include "base/cp866.h"

namespace kel {

const std::array<char32_t, 256> cp866_glyphs = [] {
    std::array<char32_t, 256> t{};
    constexpr char32_t low[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                  0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                  0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    for (int i = 0; i < 32; ++i) t[i] = low[i];
    for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
    t[127] = 0x2302;
    for (int i = 0; i < 128; ++i) t[128 + i] = cp866_high_table[i];
    return t;
}();

namespace {

// Three bytes are enough, as no table here goes past U+FFFF. U+0410 gives D0 90.
void append_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

}  // namespace

// The pictures of bytes 1 to 31 are not looked up, so U+263A becomes '?', not byte 1.
std::string utf8_to_cp866(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const long u = decode_utf8(s.data(), s.size(), i);
        const int c = u < 0 ? -1 : cp866_from_unicode(static_cast<char32_t>(u));
        out += c < 0 ? '?' : static_cast<char>(c);
    }
    return out;
}

// Control bytes turn into pictures too: a line feed, byte 10, becomes U+25D9.
std::string cp866_to_utf8(std::string_view s) {
    std::string out;
    for (char c : s) append_utf8(out, cp866_glyphs[static_cast<unsigned char>(c)]);
    return out;
}

std::string cp866_to_utf8_text(std::string_view s) {
    std::string out;
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        append_utf8(out, b < 128 ? b : cp866_high_table[b - 128]);
    }
    return out;
}

}  // namespace kel
