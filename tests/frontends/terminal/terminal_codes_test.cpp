// What the terminal sends, turned into what the PC keyboard gives; the PC
// colours turned into the terminal's.
#include <gtest/gtest.h>

#include <string>

#include "base/cp866.h"
#include "console/palette.h"
#include "frontends/terminal/terminal_codes.h"

namespace kel {
namespace {

std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

struct KeyCase {
    const char* what;
    std::string bytes;
    std::string codes;
};

TEST(TerminalKeys, SequencesBecomePcCodes) {
    const KeyCase cases[] = {
        {"letter", "a", "a"},
        {"Enter as CR", "\r", "\r"},
        {"Enter as LF", "\n", "\r"},
        {"Backspace as DEL", "\x7f", "\b"},
        {"Backspace as BS", "\b", "\b"},
        {"Esc alone", "\x1b", "\x1b"},
        {"Esc twice", "\x1b\x1b", "\x1b\x1b"},
        {"Esc then a blank is no Alt key", "\x1b ", "\x1b "},
        {"Ctrl+@", std::string(1, '\0'), ext(3)},
        {"Tab", "\t", "\t"},
        // Function keys in the forms of xterm, vt220, the Linux console.
        {"F1 SS3", "\x1bOP", ext(59)},
        {"F4 SS3", "\x1bOS", ext(62)},
        {"F1 vt220", "\x1b[11~", ext(59)},
        {"F5", "\x1b[15~", ext(63)},
        {"F6", "\x1b[17~", ext(64)},
        {"F10", "\x1b[21~", ext(68)},
        {"F11", "\x1b[23~", ext(133)},
        {"F12", "\x1b[24~", ext(134)},
        {"F1 Linux console", "\x1b[[A", ext(59)},
        {"F5 Linux console", "\x1b[[E", ext(63)},
        {"Shift+F1", "\x1b[1;2P", ext(84)},
        {"Ctrl+F5", "\x1b[15;5~", ext(98)},
        {"Alt+F10", "\x1b[21;3~", ext(113)},
        {"Shift+F12", "\x1b[24;2~", ext(136)},
        {"Alt+F12", "\x1b[24;3~", ext(140)},
        // Cursor and editing keys, normal and application mode.
        {"Up", "\x1b[A", ext(72)},
        {"Up application", "\x1bOA", ext(72)},
        {"Down", "\x1b[B", ext(80)},
        {"Right", "\x1b[C", ext(77)},
        {"Left", "\x1b[D", ext(75)},
        {"Home", "\x1b[H", ext(71)},
        {"End", "\x1b[F", ext(79)},
        {"Home vt220", "\x1b[1~", ext(71)},
        {"End vt220", "\x1b[4~", ext(79)},
        {"Home rxvt", "\x1b[7~", ext(71)},
        {"End rxvt", "\x1b[8~", ext(79)},
        {"Ins", "\x1b[2~", ext(82)},
        {"Del", "\x1b[3~", ext(83)},
        {"PgUp", "\x1b[5~", ext(73)},
        {"PgDn", "\x1b[6~", ext(81)},
        {"Ctrl+Left", "\x1b[1;5D", ext(115)},
        {"Ctrl+Right", "\x1b[1;5C", ext(116)},
        {"Alt+Up", "\x1b[1;3A", ext(152)},
        {"Shift+Up is Up", "\x1b[1;2A", ext(72)},
        {"Ctrl+PgDn", "\x1b[6;5~", ext(118)},
        {"Shift+Tab", "\x1b[Z", ext(15)},
        {"keypad digit application", "\x1bOp\x1bOy", "09"},
        {"keypad Enter application", "\x1bOM", "\r"},
        // Alt+letter as Esc and the letter: the PC scan code of the key.
        {"Alt+Q", "\x1bq", ext(16)},
        {"Alt+Shift+Q", "\x1bQ", ext(16)},
        {"Alt+A", "\x1b" "a", ext(30)},
        {"Alt+Z", "\x1bz", ext(44)},
        {"Alt+B", "\x1b" "b", ext(48)},
        {"Alt+M", "\x1bm", ext(50)},
        {"Alt+o", "\x1bo", ext(24)},
        {"Alt+1", "\x1b" "1", ext(120)},
        {"Alt+9", "\x1b" "9", ext(128)},
        {"Alt+0", "\x1b" "0", ext(129)},
        {"Alt+Backspace", "\x1b\x7f", ext(14)},
        {"Alt+Cyrillic short i is Alt+Q", "\x1bй", ext(16)},
        {"Alt+Cyrillic soft sign is Alt+M", "\x1bЬ", ext(50)},
        {"Esc then a character without Alt code", "\x1b№", "\x1b" + utf8_to_cp866("№")},
        // Esc [ or Esc O with nothing after them.
        {"Alt+[", "\x1b[", ext(26)},
        {"Alt+Shift+O", "\x1bO", ext(24)},
        // UTF-8 letters arrive as their code page 866 codes.
        {"Cyrillic word", "Вася", utf8_to_cp866("Вася")},
        {"yo as ye", "ёЁ", "\xa5\x85"},
        {"numero sign", "№", "\xfc"},
        {"bullet operator", "∙", "\xf9"},
        {"PC glyph of code 1", "☺", "\x01"},
        {"house glyph", "⌂", "\x7f"},
        // What is not a key is swallowed whole, and what follows still arrives.
        {"unknown tilde key", "\x1b[99~x", "x"},
        {"bracketed paste mark", "\x1b[200~", ""},
        {"device attributes answer", "\x1b[?1;2c", ""},
        {"mouse-like private form", "\x1b[<0;1;1M", ""},
        {"character outside code page 866", "€x", "x"},
        {"broken UTF-8", "\xd0x", "x"},
        {"stray continuation byte", "\x80x", "x"},
        {"keys mixed", "1\x1bOP2", "1" + ext(59) + "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_keys(c.bytes), c.codes) << c.what;
}

// The keys wait in a buffer of 15, as in the PC's: a paste or a held key
// beyond that is dropped, an extended key takes one place, and what is
// taken out makes room again.
TEST(TerminalKeys, KeyBufferHoldsFifteenKeys) {
    struct Case {
        const char* what;
        std::string burst;
        std::string kept;
    } cases[] = {
        {"2000 letters pasted", std::string(2000, 'a'), std::string(15, 'a')},
        {"fifteen fit", "abcdefghijklmno", "abcdefghijklmno"},
        {"the sixteenth is dropped", "abcdefghijklmnop", "abcdefghijklmno"},
        {"F1 twenty times: fifteen of them", [] {
             std::string s;
             for (int i = 0; i < 20; ++i) s += "\x1bOP";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 15; ++i) s += std::string("\0;", 2);
             return s;
         }()},
        {"Cyrillic letters count once each", [] {
             std::string s;
             for (int i = 0; i < 20; ++i) s += "Ж";
             return s;
         }(),
         std::string(15, '\x86')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyDecoder d;
        d.feed(c.burst);
        d.flush();
        std::string got;
        while (d.has_key()) got.push_back(static_cast<char>(d.next_key()));
        EXPECT_EQ(got, c.kept);
    }
    // Taking keys makes room for as many, an extended key's two codes
    // freeing one place only once both are taken.
    KeyDecoder d;
    d.feed("\x1bOP");
    d.feed(std::string(20, 'b'));
    ASSERT_EQ(d.keys_ready(), 16u);  // F1 and fourteen letters
    EXPECT_EQ(d.next_key(), 0);
    d.feed("c");
    EXPECT_EQ(d.keys_ready(), 15u) << "the first half of F1 freed a place";
    EXPECT_EQ(d.next_key(), 59);
    d.feed("cc");
    EXPECT_EQ(d.keys_ready(), 15u);
    std::string rest;
    while (d.has_key()) rest.push_back(static_cast<char>(d.next_key()));
    EXPECT_EQ(rest, std::string(14, 'b') + "c");
}

TEST(TerminalKeys, HeldBytesWaitForMoreOrTheirMoment) {
    KeyDecoder d;
    d.feed("\x1b");
    EXPECT_TRUE(d.pending());
    EXPECT_FALSE(d.has_key());
    d.feed("[");
    d.feed("1;5");
    EXPECT_TRUE(d.pending());
    d.feed("D");  // the rest of Ctrl+Left came in a later read
    ASSERT_EQ(d.keys_ready(), 2u);
    EXPECT_EQ(d.next_key(), 0);
    EXPECT_EQ(d.next_key(), 115);
    EXPECT_FALSE(d.pending());

    // Esc with nothing after it is the Esc key once its moment is over,
    // and a letter typed afterwards is a letter, not Alt+letter.
    d.feed("\x1b");
    d.flush();
    d.feed("q");
    ASSERT_EQ(d.keys_ready(), 2u);
    EXPECT_EQ(d.next_key(), 27);
    EXPECT_EQ(d.next_key(), 'q');

    // Half a Cyrillic letter waits for its second byte.
    d.feed("\xd0");
    EXPECT_TRUE(d.pending());
    EXPECT_FALSE(d.has_key());
    d.feed("\x92");
    ASSERT_TRUE(d.has_key());
    EXPECT_EQ(d.next_key(), 0x82);  // В

    // A cut-off sequence at its moment is dropped, not typed as letters.
    d.feed("\x1b[1;");
    d.flush();
    EXPECT_FALSE(d.has_key());

    // Keys typed while the game could not be seen are forgotten.
    d.feed("ab\x1b");
    d.reset();
    EXPECT_FALSE(d.has_key());
    EXPECT_FALSE(d.pending());
}

TEST(TerminalColours, VgaPaletteOnXterm256) {
    // Worked out from the cube levels 0 95 135 175 215 255 and the grey
    // ramp 8 + 10n (232..255).
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(nearest_xterm256(vga_palette[c]), expected[c]) << "colour " << c;
}

TEST(TerminalColours, AttributesOnEachDepth) {
    struct Case {
        std::uint8_t attr;
        ColourDepth depth;
        int fg, bg;
        bool bold, blink, reverse;
    };
    const Case cases[] = {
        // Eight colours: bright text is bold, the PC's order becomes ANSI's.
        {0x78, ColourDepth::eight, 0, 7, true, false, false},   // dark grey on light grey
        {0x1E, ColourDepth::eight, 3, 4, true, false, false},   // yellow on blue
        {0x04, ColourDepth::eight, 1, 0, false, false, false},  // red
        {0x06, ColourDepth::eight, 3, 0, false, false, false},  // brown
        {0x8F, ColourDepth::eight, 7, 0, true, true, false},    // blinking white
        // Sixteen colours: the bright ones by number.
        {0x09, ColourDepth::sixteen, 12, 0, false, false, false},  // light blue
        {0x63, ColourDepth::sixteen, 6, 3, false, false, false},   // cyan on brown
        {0xCE, ColourDepth::sixteen, 11, 1, false, true, false},   // blinking yellow on red
        // 256 colours: the nearest to the VGA values.
        {0x78, ColourDepth::full, 240, 248, false, false, false},
        {0x2F, ColourDepth::full, 231, 34, false, false, false},
        {0x81, ColourDepth::full, 19, 16, false, true, false},
        // No colours: light backgrounds as inverse, bright as bold.
        {0x70, ColourDepth::none, 7, 0, false, false, true},
        {0x0F, ColourDepth::none, 7, 0, true, false, false},
    };
    for (const auto& c : cases) {
        const CellStyle s = cell_style(c.attr, c.depth);
        SCOPED_TRACE(testing::Message() << "attribute " << int(c.attr) << " depth " << int(c.depth));
        EXPECT_EQ(s.fg, c.fg);
        EXPECT_EQ(s.bg, c.bg);
        EXPECT_EQ(s.bold, c.bold);
        EXPECT_EQ(s.blink, c.blink);
        EXPECT_EQ(s.reverse, c.reverse);
    }
}

}  // namespace
}  // namespace kel
