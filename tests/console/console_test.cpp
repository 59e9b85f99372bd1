/*
 * Checks the text console by what it leaves behind: a test queues keys on a scripted backend,
 * calls the drawing or input functions, then reads characters, colours and the cursor back from
 * the page. The console is shared state reached through console(), so a backend must be attached
 * before keys are read. Columns and rows count from 1 on a page of 80 by 25. The keyboard buffer
 * is tested last and by itself, without a console.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/cp866.h"
#include "console/console.h"
#include "console/keyboard_buffer.h"
#include "console/toolkit.h"
#include "frontends/scripted/scripted_backend.h"
#include "harness.h"

namespace kel::test {
namespace {

class ConsoleTest : public ::testing::Test {
protected:
    // Members are built before the constructor body runs, so the console gets a finished backend.
    // Each test has its own fixture and therefore an empty key queue.
    ConsoleTest() { attach_console(&keys); }
    ScriptedBackend keys;
};

TEST_F(ConsoleTest, PageIsThePcTextPageLayout) {
    set_colors(15, 1);
    goto_xy(10, 5);
    put_char(249);
    // A cell is two bytes, character then attribute, and a row is 160 bytes. Column 10 of row 5 is
    // at 4 * 160 + 9 * 2 = 658, and its attribute 31 is background 1 * 16 + colour 15.
    EXPECT_EQ(console().page.bytes[(5 - 1) * 160 + (10 - 1) * 2], 249);
    EXPECT_EQ(console().page.bytes[(5 - 1) * 160 + (10 - 1) * 2 + 1], 31);
    EXPECT_EQ(read_screen_char(10, 5), 249);
    EXPECT_EQ(read_screen_attr(10, 5), 31);
    goto_xy(80, 25);
    put_char('Z');  // the last cell scrolls the page
    // The scroll moves every row up by one: the dot from row 5 is now in row 4 and the Z from row
    // 25 in row 24, while the cursor starts the new bottom row.
    EXPECT_EQ(read_screen_char(10, 4), 249);
    EXPECT_EQ(read_screen_char(80, 24), 'Z');
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 25);
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursor) {
    goto_xy(5, 3);
    // Backspace only steps left and erases nothing; it is the c that overwrites the b.
    write_str("ab\bc");
    EXPECT_EQ(text_at(5, 3, 2), "ac");
    put_char(13);
    EXPECT_EQ(where_x(), 1);
    put_char(10);
    EXPECT_EQ(where_y(), 4);
    put_char(7);
    EXPECT_EQ(keys.bells(), 1);
    goto_xy(1, 4);
    // In column 1 backspace has nowhere to go and must not climb to the row above.
    put_char(8);
    EXPECT_EQ(where_x(), 1);
    // A move with either coordinate off the page is refused whole: column 0 does not take row 9
    // along, and row 26 does not take column 3.
    goto_xy(0, 9);
    goto_xy(3, 26);
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 4);
}

TEST_F(ConsoleTest, ColourSettingRules) {
    console().attr = 0xFF;
    // The new attribute is (0xFF & 0x70) | 2, so a text colour set after blinking text does not
    // blink.
    text_color(2);
    EXPECT_EQ(console().attr, 0x72);  // blink cleared, background kept
    console().attr = 0x8A;
    // 12 & 7 is 4, which gives 0x40; the blink bit 0x80 and the text colour 0x0A stay, together
    // 0xCA.
    text_background(12);
    EXPECT_EQ(console().attr, 0xCA);  // low three bits of 12, blink kept
}

TEST_F(ConsoleTest, LiteralsAreCodePage866) {
    // The _k literals turn UTF-8 source text into one byte per character, so lengths and cell
    // positions agree with the page.
    EXPECT_EQ("Аб"_k, std::string_view("\x80\xa1"));
    EXPECT_EQ("ёЁ∙·"_k, std::string_view("\xf1\xf0\xf9\xfa"));
    EXPECT_EQ(utf8_to_cp866("Привет"), std::string("Привет"_k));
    // On the way back a control code becomes the glyph the PC shows for it, not a control
    // character.
    EXPECT_EQ(cp866_to_utf8("\x01\xdb"), "☺█");
}

struct FrameCase {
    int swap, style;
    const char* top;
    const char* bottom;
    std::uint8_t top_left_attr, top_right_attr, left_attr, right_attr, bottom_left_attr, bottom_attr;
};

TEST_F(ConsoleTest, FramesColourTheirEdges) {
    const FrameCase cases[] = {
        {0, 1, "┌──────────┐", "└──────────┘", 0x78, 0x7F, 0x78, 0x7F, 0x78, 0x7F},
        {1, 1, "┌──────────┐", "└──────────┘", 0x7F, 0x78, 0x7F, 0x78, 0x7F, 0x78},
        {1, 2, "╔══════════╗", "╚══════════╝", 0x7F, 0x78, 0x7F, 0x78, 0x7F, 0x78},
        {1, 7, "╔══════════╗", "╚══════════╝", 0x7F, 0x78, 0x7F, 0x78, 0x7F, 0x78},
    };
    for (const auto& c : cases) {
        set_colors(1, 7);
        clear_screen();
        // The size given is the inside: 10 by 1 makes an outer frame of columns 48 to 59 and rows
        // 14 to 16. Colours 15 and 8 over background 7 give 0x7F and 0x78, and swap decides which
        // of them the left side gets.
        draw_frame(48, 14, 10, 1, c.swap, c.style, 15, 8);
        SCOPED_TRACE(c.top);
        EXPECT_EQ(text_at(48, 14, 12), c.top);
        EXPECT_EQ(text_at(48, 16, 12), c.bottom);
        EXPECT_EQ(attr_at(48, 14), c.top_left_attr);
        EXPECT_EQ(attr_at(59, 14), c.top_right_attr);
        EXPECT_EQ(attr_at(48, 15), c.left_attr);
        EXPECT_EQ(attr_at(59, 15), c.right_attr);
        EXPECT_EQ(attr_at(48, 16), c.bottom_left_attr);
        EXPECT_EQ(attr_at(50, 16), c.bottom_attr);
        EXPECT_EQ(char_at(50, 15), ' ');
        // The frame does not restore the colour it found: text written next takes that of the
        // bottom edge.
        EXPECT_EQ(console().attr, c.bottom_attr);
    }
}

// The game's boxes: which edges are white (0x7F on the grey background)
// and which dark grey (0x78), and whether what stood inside goes.
struct BoxCase {
    const char* name;
    BoxLook look;
    const char* top;
    std::uint8_t top_left_attr, bottom_right_attr;
    const char* inside;
};

TEST_F(ConsoleTest, BoxesRaisedSunkenAndCleared) {
    const BoxCase cases[] = {
        {"raised", {}, "┌──────────┐", 0x7F, 0x78, "#"},
        {"sunken", {.relief = Relief::sunken}, "┌──────────┐", 0x78, 0x7F, "#"},
        {"double", {.double_line = true}, "╔══════════╗", 0x7F, 0x78, "#"},
        {"cleared", {.cleared = true}, "┌──────────┐", 0x7F, 0x78, " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_colors(1, 7);
        clear_screen();
        // The filling reaches columns 40 to 61 and rows 10 to 17, past the box on every side, so a
        // stray write outside it would show.
        fill_rect(40, 10, 22, 8, '#');
        draw_box(48, 12, 10, 2, c.look);
        EXPECT_EQ(text_at(48, 12, 12), c.top);
        EXPECT_EQ(attr_at(48, 12), c.top_left_attr);
        EXPECT_EQ(attr_at(59, 15), c.bottom_right_attr);
        EXPECT_EQ(console().attr, c.bottom_right_attr);
        // These are two opposite corners of the inside, which spans columns 49 to 58 and rows 13
        // to 14.
        EXPECT_EQ(text_at(49, 13, 1), c.inside);
        EXPECT_EQ(text_at(58, 14, 1), c.inside);
        EXPECT_EQ(text_at(47, 12, 1), "#");  // nothing outside the box is touched
        EXPECT_EQ(text_at(60, 15, 1), "#");
        EXPECT_EQ(text_at(59, 16, 1), "#");
    }
}

TEST_F(ConsoleTest, DegenerateFramesAndFills) {
    // With nothing inside, the four corners still stand, as a block of two by two cells.
    draw_frame(1, 1, 0, 0, 1, 1, 15, 8);
    EXPECT_EQ(text_at(1, 1, 2), "┌┐");
    EXPECT_EQ(text_at(1, 2, 2), "└┘");
    goto_xy(7, 7);
    // Without rows the cursor is not moved at all.
    fill_rect(3, 3, 5, 0, '#');
    EXPECT_EQ(where_x(), 7);
    // Without width both rows are still visited, so the cursor ends at column 3 of row 3 + 2 - 1 =
    // 4.
    fill_rect(3, 3, 0, 2, '#');
    EXPECT_EQ(where_x(), 3);
    EXPECT_EQ(where_y(), 4);
    fill_rect(3, 3, 2, 2, '#');
    EXPECT_EQ(text_at(3, 3, 3), "## ");
    EXPECT_EQ(text_at(3, 4, 3), "## ");
}

// Input fields: what is typed, what they return, what stays on the screen.
struct FieldCase {
    const char* name;
    std::function<void(ScriptedBackend&)> script;
    std::int32_t result;
    const char* shown;  // the six cells of the field afterwards
    int cursor_col;     // just behind the last blank or digit written
};

TEST_F(ConsoleTest, NumberField) {
    // A field that is not full has the cell behind its digits blanked, so "15" from column 55
    // leaves the cursor at 58; a full one ends at 61. Extended keys arrive as 0 and a code: 49
    // reads as the digit 1, while 59 is a semicolon and is ignored.
    const FieldCase cases[] = {
        {"backspace", [](ScriptedBackend& k) { k.type("12\b5\r"); }, 15, "15    ", 58},
        {"empty", [](ScriptedBackend& k) { k.enter(); }, -1, "      ", 56},
        {"esc keeps digits", [](ScriptedBackend& k) { k.type("42\x1b"); }, -1, "42    ", 58},
        {"zero", [](ScriptedBackend& k) { k.type("0\r"); }, 0, "0     ", 57},
        {"leading zeros", [](ScriptedBackend& k) { k.type("007\r"); }, 7, "007   ", 59},
        {"seventh digit", [](ScriptedBackend& k) { k.type("1234567\r"); }, 123456, "123456", 61},
        {"letters and minus", [](ScriptedBackend& k) { k.type("-a 9\r"); }, 9, "9     ", 57},
        {"alt+n gives a digit", [](ScriptedBackend& k) { k.extended(49).extended(59).enter(); }, 1, "1     ", 57},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend k;
        attach_console(&k);
        c.script(k);
        // 99 is no expected result, so a field that left the variable alone would fail.
        std::int32_t v = 99;
        input_number(55, 14, 6, v);
        EXPECT_EQ(v, c.result);
        EXPECT_EQ(text_at(55, 14, 6), c.shown);
        EXPECT_EQ(where_x(), c.cursor_col);
        EXPECT_EQ(where_y(), 14);
        EXPECT_EQ(k.keys_left(), 0u);
    }
}

TEST_F(ConsoleTest, FieldSpinnerTurnsAndHidesWhenFull) {
    attach_console(&keys);
    keys.type("123", 200000).type("\b", 200000).enter();
    std::int32_t v = 0;
    input_number(60, 4, 3, v);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(text_at(60, 4, 4), "12  ");
    // 15 waits of 3000 us per spinner step.
    EXPECT_EQ(keys.clock_us() % 45000, 0u);
}

// Records the field's cells at the first wait of every spinner step, when
// the step's spinner has just been drawn.
class StepRecorder : public ScriptedBackend {
public:
    std::vector<std::string> steps;
    WaitResult sleep_micro(std::uint32_t micros) override {
        // Waits 0, 15, 30 and so on open a step. The fourth cell lies behind the field and shows
        // whether the spinner leaves it.
        if (sleeps_++ % 15 == 0) steps.push_back(text_at(60, 4, 4));
        return ScriptedBackend::sleep_micro(micros);
    }

private:
    int sleeps_ = 0;
};

TEST_F(ConsoleTest, SpinnerTurnsOneKeyPerStep) {
    StepRecorder k;
    attach_console(&k);
    // Three digits reach the buffer at once, then Backspace, then Enter.
    k.type("1").type_ahead("23").type("\b", 400000).enter();
    std::int32_t v = 0;
    input_number(60, 4, 3, v);
    EXPECT_EQ(v, 12);
    const char spinner[] = "/-\\|";
    std::vector<int> lengths;
    for (std::size_t i = 0; i < k.steps.size(); ++i) {
        const std::string& cells = k.steps[i];
        int len = 0;
        while (len < 3 && cells[len] >= '0' && cells[len] <= '9') ++len;
        SCOPED_TRACE("step " + std::to_string(i) + " '" + cells + "'");
        if (len < 3) {
            // The phase counts every step, also those of a full field.
            EXPECT_EQ(cells[len], spinner[i % 4]);
        } else {
            EXPECT_EQ(cells, "123 ");  // full: no spinner behind the field
        }
        // A step may add or remove one digit at most, even when several keys are already waiting.
        if (!lengths.empty()) { EXPECT_LE(std::abs(len - lengths.back()), 1); }
        // Repeated lengths are folded together, leaving only the changes to compare.
        if (lengths.empty() || lengths.back() != len) lengths.push_back(len);
    }
    EXPECT_EQ(lengths, (std::vector<int>{0, 1, 2, 3, 2}));
    // Twelve steps take the four spinner signs round three times.
    EXPECT_GE(k.steps.size(), 12u);
}

TEST_F(ConsoleTest, TextField) {
    game.last_key = 'x';
    // Nine letters meet a field of eight: the last is dropped, and the old text is replaced, not
    // extended.
    keys.type_utf8("абвгдежзи").enter();
    std::string s = "old";
    input_text(50, 15, 8, s);
    EXPECT_EQ(s, std::string("абвгдежз"_k));
    EXPECT_EQ(game.last_key, 'x');

    // Esc empties the result but leaves the typed letters on the screen.
    keys.type("ab").esc();
    input_text(50, 15, 8, s);
    EXPECT_EQ(s, "");
    EXPECT_EQ(text_at(50, 15, 3), "ab ");

    keys.type("\xf0\xa0").extended(72).enter();  // 240 refused, 160 taken, the arrow gives H
    input_text(50, 15, 8, s);
    EXPECT_EQ(s, std::string("\xa0H"));
}

TEST_F(ConsoleTest, ConsoleLineInput) {
    set_colors(7, 0);
    goto_xy(61, 9);
    // Unlike in the fields, Esc wipes the line and reading goes on. The literal is in two parts
    // because "\x1b45" would be read as one long hex escape.
    keys.type(
        "12\b3\x1b"
        "45\r");
    EXPECT_EQ(read_console_line(), "45");
    EXPECT_EQ(text_at(61, 9, 4), "45  ");
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 10);
}

}  // namespace
}  // namespace kel::test

// The keyboard buffer every front end keeps keys in: PC codes as a front
// end maps them, 15 keys at most, an extended key counting once.
TEST(KeyboardBufferTest, HoldsFifteenKeysOfCodes) {
    const struct {
        const char* what;
        // The codes hold zero bytes, so the strings are built with their lengths. F1 takes two
        // bytes but one place: with 14 letters it fills the 15 keys with 16 bytes.
        std::string pushed;
        std::string kept;
    } cases[] = {
        {"a burst of letters", std::string(20, 'a'), std::string(15, 'a')},
        {"F1 first is one key", std::string("\0;", 2) + std::string(20, 'b'),
         std::string("\0;", 2) + std::string(14, 'b')},
        {"a lone 0 at the end is no key", std::string("x\0", 2), "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kel::KeyboardBuffer b;
        b.push_codes(c.pushed);
        // Codes come out one byte at a time, so an extended key needs two takes.
        std::string got;
        while (!b.empty()) got.push_back(static_cast<char>(b.take()));
        EXPECT_EQ(got, c.kept);
    }
}
