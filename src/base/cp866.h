// Code page 866: the game's character set. Every text the game shows or
// stores is a byte string in this code page; the sources keep their
// literals readable in UTF-8 and convert them at compile time with _k.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

// Unicode code point of every code page 866 byte, as the PC draws it
// (0..31 and 127 are the PC's picture glyphs, not control characters).
extern const std::array<char32_t, 256> cp866_glyphs;

constexpr char32_t cp866_high_table[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// The byte of a code point, or -1 when code page 866 has no such character.
// Below 128 the byte is the code point itself (ASCII and control codes).
constexpr int cp866_from_unicode(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    for (int i = 0; i < 128; ++i)
        if (cp866_high_table[i] == u) return 128 + i;
    return -1;
}

// The byte of a character typed on a front end's keyboard (the terminal,
// the window, the browser): as cp866_from_unicode, but Ё and ё come as Е
// and е. The game's fields take no code above 239, where code page 866
// keeps these two, and the letter would be lost from a typed name.
constexpr int cp866_of_typed(char32_t u) {
    if (u == U'\u0401') return cp866_from_unicode(U'\u0415');
    if (u == U'\u0451') return cp866_from_unicode(U'\u0435');
    return cp866_from_unicode(u);
}

// Decodes the UTF-8 character at s[i] (1 to 4 bytes) and moves i past it;
// -1 for a broken sequence (i then moves past the bad byte).
constexpr long decode_utf8(const char* s, std::size_t len, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    long u = 0;
    int extra = 0;
    if (b < 0x80) {
        u = b;
    } else if ((b & 0xE0) == 0xC0) {
        u = b & 0x1F;
        extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
        u = b & 0x0F;
        extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
        u = b & 0x07;
        extra = 3;
    } else {
        ++i;
        return -1;
    }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
        if (i >= len || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return -1;
        u = (u << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    return u;
}

namespace detail {

template <std::size_t N>
struct Utf8Literal {
    char text[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

// Encodes the literal; writes bytes to out when given, returns the count.
// Anything that is not valid UTF-8 of a code page 866 character stops the
// compilation (a throw in a constant expression).
template <std::size_t N>
constexpr std::size_t encode_literal(const Utf8Literal<N>& lit, char* out) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < N - 1) {
        const long u = decode_utf8(lit.text, N - 1, i);
        if (u < 0) throw "broken UTF-8 in a text literal";
        const int c = cp866_from_unicode(static_cast<char32_t>(u));
        if (c < 0) throw "character missing from code page 866";
        if (out) out[n] = static_cast<char>(c);
        ++n;
    }
    return n;
}

template <Utf8Literal L>
struct Cp866Text {
    static constexpr std::size_t size = encode_literal(L, nullptr);
    static constexpr std::array<char, size + 1> bytes = [] {
        std::array<char, size + 1> a{};
        encode_literal(L, a.data());
        return a;
    }();
};

}  // namespace detail

// "Привет"_k is the code page 866 byte string of the UTF-8 literal.
template <detail::Utf8Literal L>
constexpr std::string_view operator""_k() {
    return {detail::Cp866Text<L>::bytes.data(), detail::Cp866Text<L>::size};
}

// Run-time conversions. Characters without a code page 866 form become '?'.
std::string utf8_to_cp866(std::string_view utf8);
std::string cp866_to_utf8(std::string_view cp866);
// UTF-8 for a file name: the bytes below 128 stay, the rest are the
// letters' Unicode forms (so a Cyrillic save name is a readable file name).
std::string cp866_to_utf8_text(std::string_view cp866);

}  // namespace kel
