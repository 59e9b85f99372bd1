/*
 * Feeds short byte strings to show_ansi_screen as picture files and checks what the console then
 * holds: the cursor's place, the characters and their attributes. Most tests go through show(),
 * which writes one file and plays it in a run of its own; the tests about what one picture leaves
 * to the next play two in a single run. A run gives back an empty result when the program did not
 * end, hence the many ASSERT_FALSE. The last tests cover the paths on which the program does end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "harness.h"
#include "model/game_state.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

class AnsiScreenTest : public GameTest {
protected:
    // Renders the bytes as an ANSI picture.
    std::optional<ProgramEnd> show(const std::string& bytes, const std::function<void()>& before = {}) {
        // The file gets its extension here while the picture is asked for as plain "t"; FileNames
        // checks that rule by itself.
        write_file("t.ans", bytes);
        return run([&] {
            if (before) before();
            show_ansi_screen("t");
        });
    }
    static std::string esc(const std::string& seq) { return "\x1b[" + seq; }
};

// The column comes first here, while the sequences give the row first: "10;20H" ends at column 20,
// row 10.
struct CursorCase {
    const char* what;
    std::string bytes;
    int col, row;  // where the cursor ends
};

TEST_F(AnsiScreenTest, CursorCommands) {
    // Moves past an edge differ by direction: 99C from column 75 is cut off at column 80, but 5A
    // from row 3 is dropped whole and leaves row 3. In the last case LF moves down without
    // touching the column, so after "cd" the cursor stays in column 3 and ends on row 3.
    const CursorCase cases[] = {
        {"H with both numbers", esc("10;20H"), 20, 10},
        {"f like H", esc("10;20f"), 20, 10},
        {"H alone goes home", "abc" + esc("H"), 1, 1},
        {"H with the row only", esc("5H"), 1, 5},
        {"H off the screen stays", esc("5;5H") + esc("30;90H"), 5, 5},
        {"H with a zero stays", esc("5;5H") + esc("0;3H"), 5, 5},
        {"only two digits count: 100C is 10C", esc("100C"), 11, 1},
        {"C never goes beyond column 80", esc("1;75H") + esc("99C"), 80, 1},
        {"C at column 80 does nothing", esc("1;80H") + esc("5C"), 80, 1},
        {"C without a number moves one", esc("C"), 2, 1},
        {"A on row 1 does nothing", esc("1;5H") + esc("A"), 5, 1},
        {"5A on row 3 does nothing", esc("3;5H") + esc("5A"), 5, 3},
        {"2A on row 3 reaches row 1", esc("3;5H") + esc("2A"), 5, 1},
        {"B on row 25 does nothing", esc("25;5H") + esc("B"), 5, 25},
        {"5B on row 22 does nothing", esc("22;5H") + esc("5B"), 5, 22},
        {"3B on row 22 reaches row 25", esc("22;5H") + esc("3B"), 5, 25},
        {"D on column 1 does nothing", esc("4;1H") + esc("D"), 1, 4},
        {"5D on column 3 does nothing", esc("4;3H") + esc("5D"), 3, 4},
        {"2D on column 3 reaches column 1", esc("4;3H") + esc("2D"), 1, 4},
        {"u before any s stays", esc("5;5H") + esc("u"), 5, 5},
        {"u goes back to the saved place", esc("3;7H") + esc("s") + esc("10;10H") + esc("u"), 7, 3},
        {"K ends in column 80 of its row", esc("5;10H") + esc("K"), 80, 5},
        {"K on row 25 scrolls and ends on row 24", esc("25;5H") + esc("K"), 80, 24},
        {"J goes home", esc("9;9H") + esc("2J"), 1, 1},
        {"an ESC inside a sequence turns what came before into 1s", esc("7") + esc(";2H"), 2, 1},
        {"CR and LF move as on the console", "ab\r\ncd\n", 3, 3},
    };
    // The expected places count from a start at 1,1 in each run: a lone C must end in column 2.
    for (const auto& c : cases) {
        ASSERT_FALSE(show(c.bytes)) << c.what;
        EXPECT_EQ(where_x(), c.col) << c.what;
        EXPECT_EQ(where_y(), c.row) << c.what;
    }
}

// The attribute holds the text colour in its low four bits (8 is bold), the background in the next
// three and blink in the top one. So 0x92 is blinking green (2) on blue (1).
struct ColourCase {
    const char* what;
    std::string bytes;  // ends by writing "X" at (1,1) unless it moves
    int attr;           // of the X
};

TEST_F(AnsiScreenTest, GraphicRendition) {
    // Example: after 1;31 the text is red and bold; 32 changes the red to green (2), bold adds 8,
    // and the blue background stays, which gives 0x1A. In the ?7h case the 0 resets to 0x07 first,
    // then 31 makes the text red (4) on black.
    const ColourCase cases[] = {
        {"m without numbers changes nothing", esc("m") + "X", 0x1E},
        {"0 resets colours, bold and blink", esc("1;5;31;44mA") + esc("0m") + "X", 0x07},
        {"1;33 is yellow", esc("1;33m") + "X", 0x1E},
        {"bold stays over colour changes", esc("1;31m") + "A" + esc("32m") + "X", 0x1A},
        {"blink is merged in again after a colour change", esc("5;31m") + "A" + esc("32m") + "X", 0x92},
        {"7 is black on light grey", esc("7m") + "X", 0x70},
        {"8 is black on black", esc("8m") + "X", 0x00},
        {"text colours in ANSI order", esc("30m") + "A" + esc("34m") + "X", 0x11},
        {"background colours in ANSI order", esc("41m") + "X", 0x4E},
        {"only the first two digits count: 345 is 34", esc("345m") + "X", 0x11},
        {"one digit alone: 3 is ignored", esc("3m") + "X", 0x1E},
        {"unknown numbers are ignored", esc("22;39;49m") + "X", 0x1E},
        {"an unsupported sequence is not ended by h; ?7 counts as 0", esc("?7h;31m") + "X", 0x04},
        {"an ESC inside a sequence keeps the count: 4 then 4 is 14, ignored", esc("4") + esc("4m") + "X", 0x1E},
    };
    for (const auto& c : cases) {
        // Start from yellow on blue so that every change shows.
        ASSERT_FALSE(show(c.bytes, [] {
            text_color(14);
            text_background(1);
        })) << c.what;
        // The X stands in column 2 when an A is written before it, so it is searched for. Columns
        // start at 1, which leaves 0 to mean not found.
        int col = 0;
        for (int x = 1; x <= 80 && !col; ++x)
            if (char_at(x, 1) == 'X') col = x;
        ASSERT_NE(col, 0) << c.what << "\n" << screen_dump();
        EXPECT_EQ(attr_at(col, 1), c.attr) << c.what;
        // Nothing of the sequences is written.
        EXPECT_EQ(row_text(1).find_first_of("[;?hm"), std::string::npos) << c.what;
    }
}

TEST_F(AnsiScreenTest, BoldAndBlinkTakeEffectAtTheNextCharacter) {
    // K and J use the attribute as it stands: bold set by m alone is not in it.
    ASSERT_FALSE(show(esc("1;5m") + esc("3;1H") + esc("K")));
    EXPECT_EQ(attr_at(1, 3), 0x07);
    EXPECT_EQ(attr_at(80, 3), 0x07);
    ASSERT_FALSE(show(esc("1;5m") + "A" + esc("3;1H") + esc("K")));
    // Writing the A merged both in: 7 for light grey, 8 for bold and 0x80 for blink.
    EXPECT_EQ(attr_at(1, 3), 0x8F);
    ASSERT_FALSE(show(esc("44m") + esc("1m") + esc("2J")));
    // Light grey on blue without the 8 of bold, as no character came between 1m and 2J.
    EXPECT_EQ(attr_at(40, 12), 0x17);
}

TEST_F(AnsiScreenTest, BoldSurvivesIntoTheNextPictureUntilAReset) {
    // Both pictures must share one run: the cases of GraphicRendition, each in its own run, expect
    // no bold left from the case before.
    ASSERT_FALSE(run([] {
        write_file("one.ans", "\x1b[1;32mA");
        write_file("two.ans", "B\x1b[0mC");
        show_ansi_screen("one");
        show_ansi_screen("two");
    }));
    EXPECT_EQ(attr_at(1, 1), 0x0A);  // B: still green and bold
    EXPECT_EQ(attr_at(2, 1), 0x07);
}

// The B of the test above lands in column 1, so a second picture starts at home again. Column 7
// and row 3 can therefore come only from the place the first picture saved.
TEST_F(AnsiScreenTest, TheSavedPlaceSurvivesIntoTheNextPicture) {
    ASSERT_FALSE(run([] {
        write_file("one.ans", "\x1b[3;7H\x1b[s");
        write_file("two.ans", "\x1b[u");
        show_ansi_screen("one");
        show_ansi_screen("two");
    }));
    EXPECT_EQ(where_x(), 7);
    EXPECT_EQ(where_y(), 3);
}

TEST_F(AnsiScreenTest, ClearingAndErasing) {
    // J in either form clears the whole screen in the current colours.
    for (const std::string j : {"2J", "J"}) {
        ASSERT_FALSE(show("abc" + esc("5;5H") + "def" + esc("44m") + esc(j)));
        // The dump leaves out trailing blanks, so an empty screen is 25 bare line ends.
        EXPECT_EQ(screen_dump(), std::string(25, '\n'));
        EXPECT_EQ(attr_at(3, 1), 0x17);
        EXPECT_EQ(attr_at(80, 25), 0x17);
    }
    // K blanks from the cursor to the end of its row and nothing else.
    ASSERT_FALSE(
        show(esc("5;1H") + std::string(80, 'x') + esc("6;1H") + "yyyy" + esc("5;10H") + esc("41m") + esc("K")));
    // K began in column 10, so nine of the 80 x remain, and they keep their old attribute.
    EXPECT_EQ(row_text(5), std::string(9, 'x'));
    EXPECT_EQ(attr_at(9, 5), 0x07);
    EXPECT_EQ(attr_at(10, 5), 0x47);
    EXPECT_EQ(attr_at(80, 5), 0x47);
    EXPECT_EQ(row_text(6), "yyyy");
    // K on row 25: the space in column 80 scrolls the screen up a row.
    ASSERT_FALSE(show("top" + esc("25;1H") + "bottom" + esc("25;4H") + esc("K")));
    EXPECT_EQ(row_text(1), "");
    // K blanked "bottom" from column 4 on before the scroll carried the row up from 25 to 24.
    EXPECT_EQ(row_text(24), "bot");
    EXPECT_EQ(row_text(25), "");
}

TEST_F(AnsiScreenTest, BytesAreWrittenAsTheConsoleWritesThem) {
    // The zero byte is added as a char because a C string would end at it. The backspace steps
    // back onto the B, so C replaces it in column 4.
    ASSERT_FALSE(show(std::string("A\x1a") + '\0' + "B\bC\r\nD"));
    EXPECT_EQ(char_at(1, 1), 'A');
    EXPECT_EQ(char_at(2, 1), 26);
    EXPECT_EQ(char_at(3, 1), 0);
    EXPECT_EQ(char_at(4, 1), 'C');
    EXPECT_EQ(char_at(1, 2), 'D');
}

TEST_F(AnsiScreenTest, FileNames) {
    // Two files with the same base name show which one is opened: "pic" takes .ans, while a name
    // with an extension is used as it is.
    write_file("pic.ans", "with extension");
    write_file("pic.xyz", "as named");
    ASSERT_FALSE(run([] { show_ansi_screen("pic"); }));
    EXPECT_EQ(row_text(1), "with extension");
    ASSERT_FALSE(run([] { show_ansi_screen("pic.xyz"); }));
    EXPECT_EQ(row_text(1), "as named");
}

TEST_F(AnsiScreenTest, MissingFileShowsItsMessageAndEndsWithCode2) {
    // The key must be queued before the run, since the message waits for one.
    keys.type("x");
    auto end = run([] {
        goto_xy(30, 10);
        write_str("old");
        show_ansi_screen("nofile");
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 2);
    // An empty report tells this ending from a run-time error, whose report carries text.
    EXPECT_TRUE(end->report.empty());
    EXPECT_EQ(row_text(1), "");
    EXPECT_EQ(row_text(2), "Ошибка открытия файла nofile.ans");
    EXPECT_EQ(row_text(10), "");      // the screen was cleared first
    EXPECT_EQ(keys.keys_left(), 0u);  // it waited for the key
}

TEST_F(AnsiScreenTest, ReadingPastTheEndIsARunTimeError) {
    // An empty file fails at the first read, and a file ending in a lone ESC fails when the byte
    // after it is wanted.
    for (const std::string& bytes : {std::string(), std::string("abc\x1b")}) {
        auto end = show(bytes);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->code, 100);
        EXPECT_NE(end->report.find("Runtime error 100 at "), std::string::npos);
    }
    // A sequence left unfinished at the end is simply dropped.
    EXPECT_FALSE(show("ab" + esc("31")));
    EXPECT_EQ(row_text(1), "ab");
}

}  // namespace
}  // namespace kel::test
