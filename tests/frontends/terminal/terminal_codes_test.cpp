// What the terminal sends, turned into what the PC keyboard gives; the PC
// colours turned into the terminal's.
#include <gtest/gtest.h>

#include <string>

#include "base/cp866.h"
#include "console/palette.h"
#include "console/pc_keyboard.h"
#include "frontends/terminal/terminal_codes.h"

namespace kel {
namespace {

// What the one PC keyboard table gives for a key (console/pc_keyboard.h,
// whose own test states the PC's numbers).
std::string pc(PcKey key, unsigned mods = 0) { return pc_key_codes(key, mods); }
std::string alt(char32_t ch) { return pc_char_codes(ch, pc_alt); }

struct KeyCase {
    const char* what;
    std::string bytes;
    std::string codes;
};

TEST(TerminalKeys, SequencesBecomePcCodes) {
    const KeyCase cases[] = {
        {"letter", "a", "a"},
        {"Enter as CR", "\r", pc(PcKey::enter)},
        {"LF is Ctrl+Enter", "\n", pc(PcKey::enter, pc_ctrl)},
        {"Backspace as DEL", "\x7f", pc(PcKey::backspace)},
        {"Backspace as BS", "\b", pc(PcKey::backspace)},
        {"Esc alone", "\x1b", pc(PcKey::escape)},
        {"Esc twice at once is Alt+Esc", "\x1b\x1b", pc(PcKey::escape, pc_alt)},
        {"Esc, then Esc starting a key", "\x1b\x1b[A", "\x1b" + pc(PcKey::up)},
        {"Esc, then Alt+Esc", "\x1b\x1b\x1b", "\x1b" + pc(PcKey::escape, pc_alt)},
        {"Esc then a blank is no Alt key", "\x1b ", "\x1b "},
        {"Ctrl+@", std::string(1, '\0'), pc_char_codes('2', pc_ctrl)},
        {"Tab", "\t", pc(PcKey::tab)},
        // Function keys in the forms of xterm, vt220, the Linux console.
        {"F1 SS3", "\x1bOP", pc(PcKey::f1)},
        {"F4 SS3", "\x1bOS", pc(PcKey::f4)},
        {"F1 vt220", "\x1b[11~", pc(PcKey::f1)},
        {"F5", "\x1b[15~", pc(PcKey::f5)},
        {"F6", "\x1b[17~", pc(PcKey::f6)},
        {"F10", "\x1b[21~", pc(PcKey::f10)},
        {"F11", "\x1b[23~", pc(PcKey::f11)},
        {"F12", "\x1b[24~", pc(PcKey::f12)},
        {"F1 Linux console", "\x1b[[A", pc(PcKey::f1)},
        {"F5 Linux console", "\x1b[[E", pc(PcKey::f5)},
        {"Shift+F1", "\x1b[1;2P", pc(PcKey::f1, pc_shift)},
        {"Ctrl+F5", "\x1b[15;5~", pc(PcKey::f5, pc_ctrl)},
        {"Alt+F10", "\x1b[21;3~", pc(PcKey::f10, pc_alt)},
        {"Shift+F12", "\x1b[24;2~", pc(PcKey::f12, pc_shift)},
        {"Alt+F12", "\x1b[24;3~", pc(PcKey::f12, pc_alt)},
        // Cursor and editing keys, normal and application mode.
        {"Up", "\x1b[A", pc(PcKey::up)},
        {"Up application", "\x1bOA", pc(PcKey::up)},
        {"Down", "\x1b[B", pc(PcKey::down)},
        {"Right", "\x1b[C", pc(PcKey::right)},
        {"Left", "\x1b[D", pc(PcKey::left)},
        {"Home", "\x1b[H", pc(PcKey::home)},
        {"End", "\x1b[F", pc(PcKey::end)},
        {"Home vt220", "\x1b[1~", pc(PcKey::home)},
        {"End vt220", "\x1b[4~", pc(PcKey::end)},
        {"Home rxvt", "\x1b[7~", pc(PcKey::home)},
        {"End rxvt", "\x1b[8~", pc(PcKey::end)},
        {"Ins", "\x1b[2~", pc(PcKey::insert)},
        {"Del", "\x1b[3~", pc(PcKey::del)},
        {"PgUp", "\x1b[5~", pc(PcKey::page_up)},
        {"PgDn", "\x1b[6~", pc(PcKey::page_down)},
        {"Ctrl+Left", "\x1b[1;5D", pc(PcKey::left, pc_ctrl)},
        {"Ctrl+Right", "\x1b[1;5C", pc(PcKey::right, pc_ctrl)},
        {"Alt+Up", "\x1b[1;3A", pc(PcKey::up, pc_alt)},
        {"Shift+Up is Up", "\x1b[1;2A", pc(PcKey::up, pc_shift)},
        {"Ctrl+PgDn", "\x1b[6;5~", pc(PcKey::page_down, pc_ctrl)},
        {"rxvt Ctrl+Del", "\x1b[3^", pc(PcKey::del, pc_ctrl)},
        {"rxvt Ctrl+Up", "\x1bOa", pc(PcKey::up, pc_ctrl)},
        {"Shift+Tab", "\x1b[Z", pc(PcKey::tab, pc_shift)},
        {"keypad digit application", "\x1bOp\x1bOy", "09"},
        {"keypad Enter application", "\x1bOM", "\r"},
        // Alt+letter as Esc and the letter: the PC scan code of the key.
        {"Alt+Q", "\x1bq", alt('q')},
        {"Alt+Shift+Q", "\x1bQ", alt('q')},
        {"Alt+A",
         "\x1b"
         "a",
         alt('a')},
        {"Alt+Z", "\x1bz", alt('z')},
        {"Alt+B",
         "\x1b"
         "b",
         alt('b')},
        {"Alt+M", "\x1bm", alt('m')},
        {"Alt+o", "\x1bo", alt('o')},
        {"Alt+1",
         "\x1b"
         "1",
         alt('1')},
        {"Alt+9",
         "\x1b"
         "9",
         alt('9')},
        {"Alt+0",
         "\x1b"
         "0",
         alt('0')},
        {"Alt+Backspace", "\x1b\x7f", pc(PcKey::backspace, pc_alt)},
        {"Alt+Enter", "\x1b\r", pc(PcKey::enter, pc_alt)},
        {"Alt+Cyrillic short i", "\x1bй", alt(U'й')},
        {"Alt+Cyrillic soft sign", "\x1bЬ", alt(U'Ь')},
        {"Esc then a character without Alt code", "\x1b№", "\x1b" + utf8_to_cp866("№")},
        // Esc [ or Esc O with nothing after them.
        {"Alt+[", "\x1b[", alt('[')},
        {"Alt+Shift+O", "\x1bO", alt('o')},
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
        {"keys mixed", "1\x1bOP2", "1" + pc(PcKey::f1) + "2"},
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
        {"F1 twenty times: fifteen of them",
         [] {
             std::string s;
             for (int i = 0; i < 20; ++i) s += "\x1bOP";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 15; ++i) s += std::string("\0;", 2);
             return s;
         }()},
        {"Cyrillic letters count once each",
         [] {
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
