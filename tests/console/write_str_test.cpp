// write_str writes runs of plain characters straight into the page, and
// put_chars runs of one character (frames, fills); each must leave exactly
// what put_char leaves when given the same bytes one by one: the page, the
// cursor, the bells, and (with the hook) every cell reported as written.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/toolkit.h"
#include "frontends/scripted/scripted_backend.h"

namespace kel {
namespace {

struct Start {
    int col, row;
    std::uint8_t attr;
};

// What one run leaves behind. The order of written matters too, since the lists of two runs are
// compared as wholes.
struct Outcome {
    TextPage page;
    int col, row, bells;
    std::vector<std::pair<int, int>> written;
};

// A fresh console with a page full of something (so that every cell the
// write touches shows), the cursor and attribute set, then the bytes.
enum class Writer { each_byte, write_str, put_chars };

// Every cell of the page something distinct, the cursor and attribute set.
void fill_page_and_place(const Start& start) {
    // Both values move with the column and the row, so a cell that was shifted or wrongly left
    // alone shows. Cell (1, 1) gets 'c' with 17; cell (80, 25) gets 'b' with 480, cut to 8 bits as
    // 224. The row below differs by one letter and by 16 in the attribute, which makes a missed or
    // extra scroll visible.
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col)
            console().page.set(col, row, static_cast<std::uint8_t>('a' + (col + row) % 26),
                               static_cast<std::uint8_t>(row * 16 + col));
    goto_xy(start.col, start.row);
    console().attr = start.attr;
}

// Runs one writer from a known state and collects what it left. The hook is cleared at both ends,
// the page is filled anew and the backend lives only as long as the call, so runs can be compared
// with each other.
Outcome write_on_fresh_console(const Start& start, const std::string& bytes, Writer writer, bool hook) {
    ScriptedBackend backend;
    console().on_cell_written = nullptr;
    attach_console(&backend);
    fill_page_and_place(start);
    Outcome out;
    // Set only after the fill, so written holds nothing but the writer's own cells. The lambda
    // keeps a reference to the local out and must be taken off before the function returns.
    if (hook) console().on_cell_written = [&out](int col, int row) { out.written.push_back({col, row}); };
    // put_chars gets the first byte and the length, so its string must be a run of one character.
    // The empty string has no character to repeat and goes to the loop, which then writes nothing.
    if (writer == Writer::write_str)
        write_str(bytes);
    else if (writer == Writer::put_chars && !bytes.empty())
        put_chars(static_cast<std::uint8_t>(bytes[0]), static_cast<int>(bytes.size()));
    else
        for (char c : bytes) put_char(static_cast<std::uint8_t>(c));
    console().on_cell_written = nullptr;
    out.page = console().page;
    out.col = where_x();
    out.row = where_y();
    out.bells = backend.bells();
    // The backend is a local and is destroyed on return, so the console must let go of it first;
    // the bells are read from it before that.
    attach_console(nullptr);
    return out;
}

// Writes the same bytes from the same start twice, once with the writer under test and once
// through put_char, and takes the second as the measure. Without the hook both written lists stay
// empty, so the reports are really compared in the second turn only.
void expect_same_as_put_char(const Start& start, const std::string& bytes, Writer writer = Writer::write_str) {
    for (bool hook : {false, true}) {
        SCOPED_TRACE(hook ? "with the cell hook" : "without the cell hook");
        const Outcome fast = write_on_fresh_console(start, bytes, writer, hook);
        const Outcome slow = write_on_fresh_console(start, bytes, Writer::each_byte, hook);
        // The increment sits last in the condition below, so it counts each differing cell but
        // lets only the first three print: 10 bad cells give three cell messages and one total.
        int wrong = 0;
        for (int row = 1; row <= screen_rows; ++row)
            for (int col = 1; col <= screen_cols; ++col)
                if ((fast.page.ch(col, row) != slow.page.ch(col, row) ||
                     fast.page.attr(col, row) != slow.page.attr(col, row)) &&
                    ++wrong <= 3)
                    ADD_FAILURE() << "cell (" << col << "," << row << ") holds " << int(fast.page.ch(col, row)) << "/"
                                  << int(fast.page.attr(col, row)) << ", put_char leaves "
                                  << int(slow.page.ch(col, row)) << "/" << int(slow.page.attr(col, row));
        EXPECT_EQ(wrong, 0) << "cells differ";
        EXPECT_EQ(fast.col, slow.col);
        EXPECT_EQ(fast.row, slow.row);
        EXPECT_EQ(fast.bells, slow.bells);
        EXPECT_EQ(fast.written, slow.written);
    }
}

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

std::string all_bytes(int times) {
    std::string s;
    for (int t = 0; t < times; ++t)
        for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

TEST(WriteStr, SameAsPutCharOnTrickyStrings) {
    struct Case {
        const char* name;
        Start start;
        std::string bytes;
    };
    // Runs that cross an edge have worked-out lengths: 200 characters from column 40 fill 41
    // cells, then 80, then 79. The pieces of 5, 9 and 17 bytes with a line end last are 4, 8 and
    // 16 letters and one control byte. Some literals are cut in two because a hex escape takes in
    // every hex digit that follows: "\x07b" would be one escape, not a bell and a b.
    const Case cases[] = {
        {"nothing", {10, 10, 0x07}, ""},
        {"a short word", {1, 1, 0x1E}, "hello"},
        {"a run ending exactly in column 80", {1, 1, 0x07}, repeat('x', 80)},
        {"a run ending in column 79", {2, 3, 0x07}, repeat('x', 78)},
        {"a run of one in column 80", {80, 4, 0x4F}, "y"},
        {"a run from column 80 on", {80, 4, 0x4F}, "yz"},
        {"a run wrapping twice", {40, 3, 0x2A}, repeat('w', 200)},
        {"a run past the last cell scrolls", {75, 25, 0x31}, "abcdefghij"},
        {"a run ending in the last cell scrolls", {1, 25, 0x31}, repeat('q', 80)},
        {"a run ending in the last cell, then CR", {76, 25, 0x31}, "abcde\r"},
        {"a full screen and more", {1, 1, 0x70}, repeat('#', 2000) + "tail"},
        {"line ends between runs", {5, 5, 0x07}, "ab\r\ncd\r\nef"},
        {"line feed on the last row scrolls", {10, 25, 0x5A}, "x\ny\n\nz"},
        {"bells among letters",
         {3, 7, 0x07},
         "a\x07\x07"
         "b\x07"},
        {"backspaces at the first column stay", {2, 5, 0x07}, "\b\b\bq"},
        {"backspace after the wrap", {80, 1, 0x07}, "a\bb"},
        {"run, backspace, run across column 80", {78, 2, 0x07}, "abc\b\bde"},
        {"carriage return in column 80", {79, 9, 0x07}, "ab\rc"},
        {"tab, vertical tab and form feed are shown", {1, 1, 0x07}, "\t\x0b\x0c\x01\x1b\x1a"},
        {"runs of 4, 7, 8, 15, 16 and 17 bytes",
         {1, 2, 0x1B},
         "abcd\r\nabcdefg\r\nabcdefgh\r\n" + repeat('o', 15) + "\r\n" + repeat('p', 16) + "\r\n" + repeat('q', 17)},
        {"a line end as the last of 5, 9 and 17 bytes",
         {1, 2, 0x1B},
         "abcd\n" + repeat('r', 8) + "\r" + repeat('s', 16) + "\b"},
        {"a bell as the 16th of 17 bytes, in column 79", {79, 3, 0x1B}, repeat('t', 15) + "\a" + "u"},
        {"shown bytes below 14 in runs of 5, 9 and 17",
         {1, 2, 0x1B},
         "ab\x01\x0c"
         "c" +
             std::string("\x09xyz\x0bxyz", 8) + "\x02" + repeat('v', 15) + "\x06"},
        {"every byte from the top", {1, 1, 0x0F}, all_bytes(1)},
        {"every byte ten times from the last cell", {80, 25, 0x9C}, all_bytes(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_same_as_put_char(c.start, c.bytes);
    }
}

TEST(WriteStr, PutCharsSameAsPutCharOverAndOver) {
    struct Case {
        const char* name;
        Start start;
        // '\xc4' is negative where char is signed; the cast to std::uint8_t in
        // write_on_fresh_console brings it back to 0xC4.
        char ch;
        int count;
    };
    // Five characters from column 78 split into 3 on row 6 and 2 on row 7; 30 from column 70 of
    // the last row fill 11 cells and carry 19 over the scroll.
    const Case cases[] = {
        {"none", {10, 10, 0x07}, '-', 0},
        {"one", {10, 10, 0x07}, '-', 1},
        {"a frame's edge", {48, 14, 0x7F}, '\xc4', 10},
        {"runs of 3 and 2 from column 78", {78, 6, 0x5D}, '%', 5},
        {"ending exactly in column 80", {71, 3, 0x78}, '=', 10},
        {"wrapping onto the next row", {75, 3, 0x78}, '=', 10},
        {"past the last cell scrolls", {70, 25, 0x1F}, ' ', 30},
        {"two screens from the top", {1, 1, 0x70}, '#', 4000},
        {"carriage returns", {20, 4, 0x07}, '\r', 3},
        {"line feeds on the last row scroll", {20, 24, 0x07}, '\n', 4},
        {"backspaces", {5, 4, 0x07}, '\b', 9},
        {"bells", {5, 4, 0x07}, '\a', 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_same_as_put_char(c.start, repeat(c.ch, c.count), Writer::put_chars);
    }
    // Runs of each length around the ones written a block at a time.
    for (const int count : {2, 3, 4, 5, 7, 8, 9, 15, 16, 17}) {
        SCOPED_TRACE("a run of " + std::to_string(count));
        // From column 10 even 17 characters end in column 26, so no wrap cuts these runs and their
        // length is all that varies.
        expect_same_as_put_char({10, 7, 0x3B}, repeat('+', count), Writer::put_chars);
    }
}

// Frames and fills are drawn into the page at once where they lie short
// of the last column; a watched page (the cell hook set) has them drawn
// a character at a time. Both leave the same page, cursor and colour.
struct Drawn {
    TextPage page;
    int col, row;
    std::uint8_t attr;
    std::vector<std::pair<int, int>> written;
};

// The same steps in the same order as write_on_fresh_console, with a callable in place of the
// bytes. draw works on the shared console, so it must run after the page is filled and before the
// state is copied.
Drawn draw_on_fresh_console(const Start& start, const std::function<void()>& draw, bool watched) {
    ScriptedBackend backend;
    console().on_cell_written = nullptr;
    attach_console(&backend);
    fill_page_and_place(start);
    Drawn out;
    if (watched) console().on_cell_written = [&out](int col, int row) { out.written.push_back({col, row}); };
    draw();
    console().on_cell_written = nullptr;
    out.page = console().page;
    out.col = where_x();
    out.row = where_y();
    out.attr = console().attr;
    attach_console(nullptr);
    return out;
}

TEST(WriteStr, FramesAndFillsSameAsDrawnCharacterByCharacter) {
    struct Case {
        const char* name;
        Start start;
        std::function<void()> draw;
        int cells;  // the cells the drawing writes
    };
    const Case cases[] = {
        {"a raised box", {3, 3, 0x70}, [] { draw_box(42, 12, 35, 2); }, 2 * 37 + 2 * 2},
        {"a sunken box in double lines, cleared",
         {3, 3, 0x1E},
         [] { draw_box(48, 14, 10, 1, {.relief = Relief::sunken, .double_line = true, .cleared = true}); },
         12 * 3 + 2 * 12 + 2},
        {"a box up to column 79 and row 25",
         {3, 3, 0x9C},
         [] { draw_box(57, 20, 21, 3, {.cleared = true}); },
         23 * 5 + 23 * 2 + 2 * 3},
        {"a box reaching column 80",
         {3, 3, 0x07},
         [] { draw_box(58, 2, 21, 1, {.cleared = true}); },
         23 * 3 + 23 * 2 + 2},
        {"a box past the last row", {3, 3, 0x07}, [] { draw_box(10, 23, 5, 2); }, 0},
        {"a frame with no inside", {3, 3, 0x4F}, [] { draw_frame(5, 5, 0, 0, 1, 2, 15, 8); }, 4},
        {"a frame of no height", {3, 3, 0x4F}, [] { draw_frame(5, 5, 7, 0, 0, 1, 0x8E, 3); }, 18},
        {"a frame from the first cell", {40, 20, 0x07}, [] { draw_frame(1, 1, 77, 22, 0, 1, 15, 8); }, 2 * 79 + 2 * 22},
        {"a frame from column 0 is drawn where the cursor is",
         {40, 20, 0x07},
         [] { draw_frame(0, 3, 4, 1, 0, 1, 15, 8); },
         0},
        {"a fill of one row", {3, 3, 0x2A}, [] { fill_rect(50, 15, 8, 1, ' '); }, 8},
        {"a fill to column 80 wraps to the next row", {3, 3, 0x2A}, [] { fill_rect(70, 10, 11, 3, '#'); }, 33},
        {"a fill on the last row to column 80 scrolls", {3, 3, 0x2A}, [] { fill_rect(70, 24, 11, 2, '#'); }, 0},
        {"a fill of no width leaves the cursor on its last row", {3, 3, 0x2A}, [] { fill_rect(20, 10, 0, 4, '#'); }, 0},
        {"a fill of line ends", {3, 3, 0x2A}, [] { fill_rect(20, 10, 3, 2, '\n'); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn fast = draw_on_fresh_console(c.start, c.draw, false);
        const Drawn slow = draw_on_fresh_console(c.start, c.draw, true);
        EXPECT_TRUE(fast.page.bytes == slow.page.bytes);
        EXPECT_EQ(fast.col, slow.col);
        EXPECT_EQ(fast.row, slow.row);
        EXPECT_EQ(fast.attr, slow.attr);
        // The count is of writes, not of distinct cells: the cleared 12 by 3 box gives 36 for the
        // clearing and 26 for the frame over it, 62 together. A 0 in the table means that the
        // count is not checked.
        if (c.cells) { EXPECT_EQ(static_cast<int>(slow.written.size()), c.cells); }
    }
}

TEST(WriteStr, SameAsPutCharOnRandomStrings) {
    // The standard fixes mt19937's sequence for a seed, and below uses a plain remainder instead
    // of a library distribution, whose results may differ between libraries.
    std::mt19937 rng(2024);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static constexpr char controls[] = {'\r', '\n', '\b', '\x07'};
    for (int n = 0; n < 300; ++n) {
        const Start start{1 + below(screen_cols), 1 + below(screen_rows), static_cast<std::uint8_t>(below(256))};
        std::string bytes;
        // About a quarter of the strings may reach 2999 bytes, past the 2000 cells of a page, so
        // that they wrap and scroll; the others stay under 300.
        const int length = below(4) == 0 ? below(3000) : below(300);
        for (int i = 0; i < length; ++i) {
            // 8 in 100 are one of the four controls, 22 any byte and 70 a capital letter, which
            // leaves runs of plain characters between the controls.
            const int kind = below(100);
            if (kind < 8)
                bytes += controls[below(4)];
            else if (kind < 30)
                bytes += static_cast<char>(below(256));
            else
                bytes += static_cast<char>('A' + below(26));
        }
        SCOPED_TRACE("string " + std::to_string(n) + " from (" + std::to_string(start.col) + "," +
                     std::to_string(start.row) + ")");
        expect_same_as_put_char(start, bytes);
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace kel
