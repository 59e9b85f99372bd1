/*
 * Checks the line and number reader for text files, the signed decimal parser, and the screen that
 * draws a text picture. The reader's tests feed it bytes from memory, while the picture tests
 * write a file, show it inside run and then look at rows, attributes, the cursor and
 * game.line_buf. Errors arrive as a ProgramEnd: code 106 for a malformed number, 2 for a missing
 * picture.
 */
#include <gtest/gtest.h>

#include "base/cp866.h"
#include "base/decimal.h"
#include "base/program.h"
#include "base/text_file.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "harness.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

using TextScreenTest = GameTest;

TEST(TextFileTest, LinesEndAtCrLfAndByte26) {
    auto f = TextFile::from_bytes(
        "one\r\ntwo\r\n\r\nlast\x1a"
        "hidden\r\n");
    EXPECT_EQ(f.read_line(), "one");
    EXPECT_EQ(f.read_line(), "two");
    EXPECT_EQ(f.read_line(), "");
    // An empty line and the end of the file both read as "", so only eof tells them apart.
    EXPECT_FALSE(f.eof());
    EXPECT_EQ(f.read_line(), "last");
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(f.read_line(), "");
}

// The 45 characters past the limit are dropped, not handed out as a line of their own: the next
// read gives "b".
TEST(TextFileTest, LongLinesAreCutTo255) {
    auto f = TextFile::from_bytes(std::string(300, 'a') + "\r\nb\r\n");
    EXPECT_EQ(f.read_line(), std::string(255, 'a'));
    EXPECT_EQ(f.read_line(), "b");
}

// Blanks and empty lines before a number are skipped, and the rest of its line is thrown away, so
// "42 and the rest" gives 42 and the next read 5. At the end of the file the answer is 0, not a
// failure. After a bad word reading goes on with the next line: "12abc" fails, then 4 is read.
TEST(TextFileTest, Integers) {
    struct Case {
        const char* bytes;
        std::vector<std::optional<std::int32_t>> values;
    } cases[] = {
        {"12\r\n-7\r\n", {12, -7, 0}},
        {"  \r\n\r\n  42 and the rest\r\n5", {42, 5, 0}},
        {"+3\r\n2147483647\r\n-2147483648\r\n", {3, 2147483647, -2147483647 - 1}},
        {"", {0, 0}},
        {"12abc\r\n4\r\n", {std::nullopt, 4}},
        {"x\r\n", {std::nullopt}},
        {"-\r\n", {std::nullopt}},
        {"2147483648\r\n", {std::nullopt}},
        {"99999999999999999999\r\n", {std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto f = TextFile::from_bytes(c.bytes);
        for (auto want : c.values) EXPECT_EQ(f.try_read_int(), want);
    }
}

// The one parser of signed decimals, which the files and the typed counts
// share: the words around the edges of the 32 bits and of the form.
TEST(SignedDecimalTest, Words) {
    // The parser wants the whole word and nothing else. Blanks are the file reader's business, so
    // " 1" is refused here, and an empty word is a failure here though an empty file reads as 0.
    const struct {
        const char* word;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"-0", 0},
        {"+15", 15},
        {"-2147483648", -2147483647 - 1},
        {"2147483647", 2147483647},
        {"-2147483649", std::nullopt},
        {"+2147483648", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"--1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1-", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_signed_decimal(c.word), c.value) << '"' << c.word << '"';
}

TEST(TextFileTest, MalformedNumberIsError106) {
    auto f = TextFile::from_bytes("junk\r\n");
    try {
        f.read_int();
        FAIL();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.code, 106);
        // Searching backwards from position 0 can match only at the very start, so this tests a
        // prefix.
        EXPECT_EQ(end.report.rfind("Runtime error 106 at ", 0), 0u);
    }
}

TEST_F(TextScreenTest, PictureLinesAndLineBuf) {
    write_lines("pic.asc", {"first", "", "  third ░▒▓█"});
    run([] {
        set_colors(8, 7);
        show_text_screen("pic.asc");
    });
    EXPECT_EQ(row_text(1), "first");
    EXPECT_EQ(row_text(2), "");
    EXPECT_EQ(row_text(3), "  third ░▒▓█");
    EXPECT_EQ(attr_at(3, 3), 0x78);
    EXPECT_EQ(attr_at(80, 25), 0x78);  // cleared in the current colours
    // line_buf keeps the last line read, in CP866, where each shade character is one byte.
    EXPECT_EQ(game.line_buf, utf8_to_cp866("  third ░▒▓█"));
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 4);
}

// Only the rows listed are checked. In the long line case the reader's limit of 255 shows on the
// screen: three full rows of 80 make 240, and the 15 left over stand on row 4, with "z" on row 5.
TEST_F(TextScreenTest, EdgeCasesOfPictures) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<int, std::string>> rows;
    } cases[] = {
        // 25 lines: the line break after the last one scrolls the first off.
        {"scroll",
         [] {
             std::string s;
             for (int i = 1; i <= 25; ++i) s += "line" + std::to_string(i) + "\r\n";
             return s;
         }(),
         {{1, "line2"}, {24, "line25"}, {25, ""}}},
        // 80 characters fill the row; the break adds an empty row.
        {"full row", std::string(80, 'x') + "\r\nnext\r\n", {{1, std::string(80, 'x')}, {2, ""}, {3, "next"}}},
        {"byte 26",
         "shown\r\n\x1a"
         "hidden\r\n",
         {{1, "shown"}, {2, ""}}},
        {"long line",
         std::string(300, 'y') + "\r\nz\r\n",
         {{1, std::string(80, 'y')}, {3, std::string(80, 'y')}, {4, std::string(15, 'y')}, {5, "z"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("pic.asc", c.bytes);
        run([] { show_text_screen("pic.asc"); });
        for (const auto& [row, text] : c.rows) EXPECT_EQ(row_text(row), text) << row;
    }
}

// With no line to read, line_buf is not touched, yet the screen is still cleared: "old" is gone
// and the cursor is back in column 1.
TEST_F(TextScreenTest, EmptyPictureLeavesLineBuf) {
    write_file("empty.asc", "");
    run([] {
        game.line_buf = "kept";
        goto_xy(5, 5);
        write_str("old");
        show_text_screen("empty.asc");
        EXPECT_EQ(game.line_buf, "kept");
    });
    EXPECT_EQ(row_text(5), "");
    EXPECT_EQ(where_x(), 1);
}

TEST_F(TextScreenTest, MissingPictureStopsWithError2) {
    auto end = run([] { show_text_screen("nothere.asc"); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 2);
    EXPECT_NE(end->report.find("Runtime error 2 at "), std::string::npos);
}

}  // namespace
}  // namespace kel::test
