#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/cp866.h"
#include "base/text_file.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "economy/neighbours.h"
#include "economy/new_year_address.h"
#include "game/new_year.h"
#include "game/season.h"
#include "harness.h"
#include "listed_draws.h"
#include "model/game_state.h"
#include "model/random.h"

namespace kel::test {
namespace {

constexpr std::uint8_t small_dot = 249;
constexpr std::uint8_t tiny_dot = 250;

bool is_flake(int col, int row) {
    const auto c = char_at(col, row);
    return (c == small_dot || c == tiny_dot) && attr_at(col, row) == 15;
}

struct Text {
    int col, row;
    std::string utf8;
};

// Every text at its place in the attribute given, and every other cell
// blank or holding a flake. Blanks inside the texts may hold flakes too.
void expect_screen(const std::vector<Text>& texts, int attr, const std::string& what) {
    std::map<std::pair<int, int>, std::uint8_t> want;
    for (const auto& t : texts) {
        const std::string bytes = utf8_to_cp866(t.utf8);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            want[{t.col + static_cast<int>(i), t.row}] = static_cast<std::uint8_t>(bytes[i]);
    }
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            auto it = want.find({col, row});
            if (it == want.end() || it->second == ' ') {
                EXPECT_TRUE(char_at(col, row) == ' ' || is_flake(col, row))
                    << what << ": cell " << col << "," << row << "\n"
                    << screen_dump();
            } else {
                EXPECT_EQ(char_at(col, row), it->second) << what << ": cell " << col << "," << row;
                EXPECT_EQ(attr_at(col, row), attr) << what << ": cell " << col << "," << row;
            }
        }
}

// One text at its place: its letters in the attribute given, its blanks
// blank or holding a flake.
void expect_text(int col, int row, const std::string& utf8, int attr) {
    const std::string bytes = utf8_to_cp866(utf8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int c = col + static_cast<int>(i);
        if (bytes[i] == ' ') {
            EXPECT_TRUE(char_at(c, row) == ' ' || is_flake(c, row)) << utf8;
        } else {
            EXPECT_EQ(char_at(c, row), static_cast<std::uint8_t>(bytes[i])) << utf8 << " at " << c;
            EXPECT_EQ(attr_at(c, row), attr) << utf8 << " at " << c;
        }
    }
}

const std::vector<std::string> speech_file = {
    "Строка до первого заголовка", "===", "49", "Речь для 49", "===", "50", "Первая строка речи",
    "Вторая строка речи",          "===", "51", "Речь для 51",
};

class NewYearTest : public GameTest {};

TEST_F(NewYearTest, RowsOfTheAccountsByYearAndStatusChange) {
    struct Case {
        int year;
        bool changed;
        int notice, status, header, speech;  // rows, 0 when absent
    };
    const Case cases[] = {
        {2, false, 0, 8, 0, 0},  {2, true, 8, 9, 0, 0},    {3, true, 8, 9, 0, 0},     {4, false, 0, 8, 10, 11},
        {4, true, 8, 9, 11, 12}, {7, false, 0, 8, 10, 11}, {8, false, 0, 11, 13, 14}, {8, true, 11, 12, 14, 15},
        {9, false, 0, 6, 8, 9},  {9, true, 6, 7, 9, 10},   {200, true, 6, 7, 9, 10},
    };
    write_lines("rech.dat", speech_file);
    for (const auto& c : cases) {
        const std::string what = "year " + std::to_string(c.year) + (c.changed ? ", new status" : "");
        keys.type("x", 300000);
        ASSERT_FALSE(run([&] {
            game.year = static_cast<std::uint8_t>(c.year);
            game.people = c.changed ? 100 : 20;
            show_new_year();
        })) << what;
        ASSERT_EQ(keys.keys_left(), 1u) << what;  // the key is left for the winter menu
        keys = ScriptedBackend{};

        std::vector<Text> texts = {
            {40, 3, "Закончился " + std::to_string(c.year - 1) + " год вашего правления."},
            {40, 4, "Типа, С новым годом!, И все такое..."},
        };
        if (c.year < 8) {
            const int gift = (game.weed - 30).value();
            EXPECT_TRUE(gift == 1 || gift == 5 || gift == 10 || gift == 15 || gift == 20) << what;
            texts.push_back({40, 6, "Дед мороз положил под елку " + std::to_string(gift) + "т конопли."});
        } else if (c.year == 8) {
            EXPECT_EQ(game.weed, 28) << what;
            texts.push_back({35, 6, "Дед мороз нихрена ничего не принес, скурил"});
            texts.push_back({35, 7, "всю дурь, сказал \"Ты уже большой, и нехрен"});
            texts.push_back({35, 8, "верить в дедов морозов!\", рыгнул на прощание"});
            texts.push_back({35, 9, "и свалил на оленях."});
        } else {
            EXPECT_EQ(game.weed, 30) << what;
        }
        if (c.notice) texts.push_back({40, c.notice, "! Новый статус !!!!!!!"});
        texts.push_back({40, c.status, std::string("Статус вашей тусовки: ") + (c.changed ? "Поселок" : "Деревня")});
        if (c.header) {
            texts.push_back({40, c.header, "Праздничное обращение соседей:"});
            texts.push_back({43, c.speech, "Первая строка речи"});
            texts.push_back({43, c.speech + 1, "Вторая строка речи"});
        }
        expect_screen(texts, 13, what);
        EXPECT_EQ(screens_shown().back(), "new_year.ans");
    }
}

TEST_F(NewYearTest, OnlyInWinterFromTheSecondYear) {
    struct Case {
        int year, season;
    };
    for (const auto& c : {Case{1, 1}, Case{5, 2}, Case{5, 4}, Case{0, 1}}) {
        ListedDraws no_draws;
        ASSERT_FALSE(run(
            [&] {
                game.year = static_cast<std::uint8_t>(c.year);
                game.season = static_cast<std::uint8_t>(c.season);
                game.people = 0;
                show_new_year();
            },
            no_draws));
        EXPECT_TRUE(screens_shown().empty());
        EXPECT_EQ(no_draws.made(), 0u);
        EXPECT_EQ(game.people, 0);  // not even the state is normalised
    }
}

// Speech files and what they print with the neighbours at an attitude;
// year 9, so the address header is on row 8 and the speech from row 9.
TEST_F(NewYearTest, SpeechBlocksAndTheSkippedBlockAfterASpeech) {
    struct Case {
        const char* what;
        std::vector<std::string> file;
        int relations;
        std::vector<std::pair<int, std::string>> speech;  // rows of column 43
    };
    const Case cases[] = {
        {"Hello, then the block right after it is skipped",
         {"===", "55", "Hello", "===", "56", "Bye"},
         55,
         {{9, "Hello"}}},
        {"Bye alone", {"===", "55", "Hello", "===", "56", "Bye"}, 56, {{9, "Bye"}}},
        {"two blocks for one attitude: only the first", {"===", "55", "A", "===", "55", "B"}, 55, {{9, "A"}}},
        {"the block after the skipped one is read again; the header took a row",
         {"===", "55", "Hello", "===", "56", "Bye", "===", "55", "Again"},
         55,
         {{9, "Hello"}, {11, "Again"}}},
        {"lines before the first header are never printed", {"55", "Before", "===", "55", "After"}, 55, {{9, "After"}}},
        {"a speech of several lines, one per row",
         {"===", "55", "Line one", "Line two", "Line three", "===", "60", "x"},
         55,
         {{9, "Line one"}, {10, "Line two"}, {11, "Line three"}}},
        {"blanks and empty lines before the value, text after it",
         {"===", "", "   55 speech of the fifty-fives", "Hello"},
         55,
         {{9, "Hello"}}},
        {"an attitude no block names: the header only", {"===", "55", "Hello", "===", "56", "Bye"}, 57, {}},
    };
    for (const auto& c : cases) {
        write_lines("rech.dat", c.file);
        ASSERT_FALSE(run([&] {
            game.year = 9;
            game.relations = c.relations;
            game.status = game.prev_status = start_status();
            new_year_address();
        })) << c.what;
        std::vector<Text> texts = {{40, 6, "Статус вашей тусовки: Деревня"}, {40, 8, "Праздничное обращение соседей:"}};
        for (const auto& [row, line] : c.speech) texts.push_back({43, row, line});
        expect_screen(texts, 7, c.what);
    }
}

// The address as the game once read it, line by line: what the walk over
// the file's lines must print, cell for cell, and leave as the last line.
void speeches_read_line_by_line() {
    TextFile speeches = TextFile::open("rech.dat");
    int row = 8;
    bool selected = false;
    std::int32_t value = 0;
    while (!speeches.eof()) {
        speeches.read_line(game.line_buf);
        if (game.line_buf == "===") {
            value = speeches.read_int();
            selected = true;
        }
        if (selected && value == game.relations) {
            do {
                ++row;
                speeches.read_line(game.line_buf);
                if (game.line_buf != "===") write_at(43, row, game.line_buf);
            } while (game.line_buf != "===" && !speeches.eof());
            selected = false;
        }
    }
}

TEST_F(NewYearTest, SpeechesAsTheLineByLineReaderPrintsThem) {
    const std::string long_line(300, 'L');
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"lines ended by LF alone", "===\n5\nFive\n===\n6\nSix\n===\n5\nAgain"},
        {"lines ended by CR alone", "===\r5\rFive\r===\r6\rSix\r"},
        {"LF CR and CR CR LF between lines", "===\n\r5\n\rFive\r\r\n===\r\n6\r\nSix"},
        {"blank lines, tabs and words around the value", "===\r\n\r\n \t\r\n  5 five\t!\r\nFive\r\n===\r\n\t6\r\n"},
        {"a header as the last line: its value is 0", "===\r\n5\r\nFive\r\n==="},
        {"a value at the very end, no speech after it", "x\r\n===\r\n5"},
        {"blanks only after the last header: 0", "===\r\n5\r\nFive\r\n===\r\n  \r\n\r\n"},
        {"a speech that runs to the end", "===\r\n5\r\nFive\r\nand more\r\n"},
        {"headers one after another", "===\r\n===\r\n===\r\n5\r\n===\r\n5\r\nFive"},
        {"the end-of-file byte cuts the file", "===\r\n5\r\nFive\r\n\x1a===\r\n6\r\nSix"},
        {"a line longer than a line is kept",
         "===\r\n5\r\n" + long_line + "\r\n===" + long_line + "\r\n===\r\n6\r\nSix"},
        {"signs and limits of the value", "===\r\n-5\r\nMinus\r\n===\r\n+6\r\nPlus\r\n===\r\n2147483647\r\nMax"},
        {"a speech under the last row", "===\r\n5\r\n" +
                                            [] {
                                                std::string s;
                                                for (int i = 0; i < 30; ++i) s += "line " + std::to_string(i) + "\r\n";
                                                return s;
                                            }()},
        {"a value that is no number after a printed speech", "===\r\n5\r\nFive\r\n===\r\nsix\r\nSix"},
        {"a value that is no number", "===\r\n5x\r\nFive"},
        {"no header at all", "just\r\nlines\r\n"},
        {"an empty file", ""},
    };
    // The game's address writes the status and its header first; the
    // reader is given the same rows before the speech.
    write_file("rech.dat", "");
    std::string status_row, header_row;
    ASSERT_FALSE(run([&] {
        game.year = 9;
        game.status = game.prev_status = start_status();
        new_year_address();
        for (int col = 40; col <= 80; ++col) {
            status_row += static_cast<char>(console().page.ch(col, 6));
            header_row += static_cast<char>(console().page.ch(col, 8));
        }
    }));
    const auto cut = [](std::string& row) { row.erase(row.find_last_not_of(' ') + 1); };
    cut(status_row);
    cut(header_row);
    for (const auto& c : cases) {
        write_file("rech.dat", c.bytes);
        for (const int relations : {0, 5, 6, -5, 2147483647}) {
            const std::string what = std::string(c.what) + ", attitude " + std::to_string(relations);
            struct Seen {
                std::optional<int> end;
                TextPage page;
                int col = 0, row = 0;
                std::string last_line;
            };
            auto seen = [&](const std::function<void()>& address) {
                Seen s;
                const auto end = run([&] {
                    game.line_buf = "before";
                    game.relations = relations;
                    address();
                });
                if (end) s.end = end->code;
                s.page = console().page;
                s.col = where_x();
                s.row = where_y();
                s.last_line = game.line_buf;
                return s;
            };
            const Seen game_did = seen([] {
                game.year = 9;
                game.status = game.prev_status = start_status();
                new_year_address();
            });
            const Seen reader_did = seen([&] {
                write_at(40, 6, status_row);
                write_at(40, 8, header_row);
                speeches_read_line_by_line();
            });
            EXPECT_EQ(game_did.end, reader_did.end) << what;
            EXPECT_EQ(game_did.last_line, reader_did.last_line) << what;
            if (!game_did.end) {
                EXPECT_EQ(game_did.col, reader_did.col) << what;
                EXPECT_EQ(game_did.row, reader_did.row) << what;
            }
            EXPECT_TRUE(game_did.page.bytes == reader_did.page.bytes) << what;
        }
    }
}

TEST_F(NewYearTest, SpeechFileFailures) {
    // From year 4 on the file must be there; before it is never opened.
    std::remove("rech.dat");
    ASSERT_FALSE(run([] {
        game.year = 3;
        new_year_address();
    }));
    auto end = run([] {
        game.year = 4;
        new_year_address();
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 2);
    EXPECT_NE(end->report.find("Runtime error 2 at "), std::string::npos);

    // A value line that is not a number stops the game when it is read as
    // a value; after a printed speech it is read as an ordinary line.
    write_lines("rech.dat", {"===", "50", "Hello", "===", "fifty", "Bye"});
    ASSERT_FALSE(run([] {
        game.year = 9;
        new_year_address();
    }));
    write_lines("rech.dat", {"===", "49", "Hello", "===", "fifty", "Bye"});
    end = run([] {
        game.year = 9;
        new_year_address();
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 106);
    EXPECT_NE(end->report.find("Runtime error 106 at "), std::string::npos);
}

TEST_F(NewYearTest, VodkaByAttitude) {
    const std::pair<int, int> cases[] = {{100, 10}, {90, 10}, {89, 5}, {80, 5}, {79, 2}, {70, 2}, {69, 0}, {0, 0}};
    for (const auto& [relations, bottles] : cases) {
        ASSERT_FALSE(run([&, relations = relations] {
            game.year = 9;
            game.relations = relations;
            game.bottles = 4;
            new_year_address();
        }));
        EXPECT_EQ(game.bottles, 4 + bottles) << "relations " << relations;
        EXPECT_EQ(game.weed, 30);
    }
}

TEST_F(NewYearTest, YearlyUpkeepAndTheClamp) {
    struct Case {
        const char* what;
        std::uint8_t punks, squad, agri, protection, culture;
        std::int32_t weed, bottles, relations;
        std::int32_t want_weed, want_bottles;
    };
    const Case cases[] = {
        {"nothing hired", 0, 0, 0, 0, 0, 100, 5, 50, 100, 5},
        {"7 punks", 1, 0, 0, 0, 0, 100, 5, 50, 93, 5},
        {"rat squad", 0, 1, 0, 0, 0, 100, 5, 50, 80, 5},
        {"minister of agriculture", 0, 0, 1, 0, 0, 100, 5, 50, 98, 5},
        {"protection", 0, 0, 0, 1, 0, 100, 5, 50, 100, 2},
        {"minister of culture", 0, 0, 0, 0, 1, 100, 5, 50, 97, 5},
        {"everything: 32 t and 3 bottles", 1, 1, 1, 1, 1, 100, 5, 50, 68, 2},
        {"2 bottles with protection end at 0", 0, 0, 0, 1, 0, 100, 2, 50, 100, 0},
        {"the vodka comes before the protection is paid", 0, 0, 0, 1, 0, 100, 0, 70, 100, 0},
        {"the vodka pays the protection", 0, 0, 0, 1, 0, 100, 1, 80, 100, 3},
        {"the punks can take more than there is", 1, 0, 0, 0, 0, 3, 5, 50, 0, 5},
        {"negative stocks are cleared", 0, 0, 0, 0, 0, -5, -5, 50, 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(run([&] {
            game.year = 9;
            game.has_punks = c.punks;
            game.punk_upkeep = 7;
            game.has_rat_squad = c.squad;
            game.has_agri_minister = c.agri;
            game.has_protection = c.protection;
            game.has_culture_minister = c.culture;
            game.weed = c.weed;
            game.bottles = c.bottles;
            game.relations = c.relations;
            new_year_address();
        })) << c.what;
        EXPECT_EQ(game.weed, c.want_weed) << c.what;
        EXPECT_EQ(game.bottles, c.want_bottles) << c.what;
    }
}

TEST_F(NewYearTest, FatherFrostsGiftAndStory) {
    // Years 2 to 7 bring 5 times a draw of 5 t, a gift of 0 made 1: 1, 5,
    // 10, 15 or 20 t.
    std::set<int> gifts;
    for (int year = 2; year <= 7; ++year) {
        ListedDraws draws{below(5, (year - 2) % 5)};
        ASSERT_FALSE(run(
            [&] {
                game.year = static_cast<std::uint8_t>(year);
                new_year_address();
            },
            draws));
        EXPECT_EQ(draws.left(), 0u);
        gifts.insert((game.weed - 30).value());
    }
    EXPECT_EQ(gifts, (std::set<int>{1, 5, 10, 15, 20}));
    // Year 8 brings nothing and takes 2 t: with 1 t left the stock ends at 0.
    ListedDraws no_draws;
    ASSERT_FALSE(run(
        [] {
            game.year = 8;
            game.weed = 1;
            new_year_address();
        },
        no_draws));
    EXPECT_EQ(game.weed, 0);
    EXPECT_EQ(text_at(35, 9, 19), "и свалил на оленях.");
}

// A picture with text, dots of several colours and a blue stretch.
std::string snow_picture() {
    auto at = [](int row) { return "\x1b[" + std::to_string(row) + ";1H"; };
    std::string p = "\x1b[0m";
    p += "\x1b[2;2H\x1b[1;33m" + utf8_to_cp866("Ёлочка, гори!");
    p += at(12) + "\x1b[1;37m" + std::string(79, static_cast<char>(tiny_dot));       // white on black
    p += at(13) + "\x1b[0;37m" + std::string(79, static_cast<char>(small_dot));      // light grey
    p += at(15) + "\x1b[1;5;37m" + std::string(79, static_cast<char>(small_dot));    // blinking white
    p += at(16) + "\x1b[0;1;37;44m" + std::string(79, static_cast<char>(tiny_dot));  // white on blue
    p += at(18) + "\x1b[0;32m" + std::string(79, '#');
    p += at(20) + "\x1b[0;44m" + std::string(79, ' ');  // blue blanks
    p += "\x1b[0m";
    return p;
}

TEST_F(NewYearTest, SnowNeverCoversTextAndSweepsOnlyFlakes) {
    write_file("new_year.ans", snow_picture());
    // Every white dot written; the picture writes such dots only on row 12.
    std::set<std::pair<int, int>> dots_written;
    console().on_cell_written = [&](int col, int row) {
        const auto c = console().page.ch(col, row);
        if ((c == small_dot || c == tiny_dot) && console().page.attr(col, row) == 15) dots_written.insert({col, row});
    };
    keys.type("x", 60'000'000);  // about 430 passes
    ASSERT_FALSE(run([] {
        game.year = 9;
        show_new_year();
    }));
    console().on_cell_written = nullptr;

    // Column 80 and row 25 never get a flake; columns 1 and 79, rows 1 and
    // 24 do.
    std::set<int> cols, rows;
    for (const auto& [col, row] : dots_written) {
        EXPECT_NE(col, 80) << row;
        EXPECT_NE(row, 25) << col;
        if (row != 12) cols.insert(col);
        rows.insert(row);
    }
    EXPECT_TRUE(cols.count(1) && cols.count(79));
    EXPECT_TRUE(rows.count(1) && rows.count(24));

    expect_text(2, 2, "Ёлочка, гори!", 0x0E);
    expect_text(40, 3, "Закончился 8 год вашего правления.", 13);
    expect_text(40, 4, "Типа, С новым годом!, И все такое...", 13);
    expect_text(40, 6, "Статус вашей тусовки: Деревня", 13);
    expect_text(40, 8, "Праздничное обращение соседей:", 13);
    for (int col = 1; col <= 79; ++col) {
        EXPECT_EQ(char_at(col, 13), small_dot);
        EXPECT_EQ(attr_at(col, 13), 0x07);
        EXPECT_EQ(char_at(col, 15), small_dot);
        EXPECT_EQ(attr_at(col, 15), 0x8F);
        EXPECT_EQ(char_at(col, 16), tiny_dot);
        EXPECT_EQ(attr_at(col, 16), 0x1F);
        EXPECT_EQ(char_at(col, 18), '#');
    }
    // The white-on-black dots count as flakes: snow passing sweeps them.
    int swept = 0;
    for (int col = 1; col <= 79; ++col) {
        EXPECT_TRUE(char_at(col, 12) == ' ' || is_flake(col, 12)) << col;
        if (char_at(col, 12) != tiny_dot) ++swept;
    }
    EXPECT_GT(swept, 20);
    // A blue blank that held a flake turns black when it is swept.
    int blackened = 0;
    for (int col = 1; col <= 79; ++col) {
        EXPECT_TRUE(char_at(col, 20) == ' ' || is_flake(col, 20));
        if (attr_at(col, 20) == 15)
            ++blackened;
        else
            EXPECT_EQ(attr_at(col, 20), 0x17);
    }
    EXPECT_GT(blackened, 10);
}

TEST_F(NewYearTest, KeysTypedDuringTheTextsDoNotEndTheSnow) {
    keys.type("a", 0).type_ahead("bc");  // waiting before the snow starts
    keys.type("z", 5'000'000);
    ASSERT_FALSE(run([] {
        game.year = 9;
        show_new_year();
    }));
    // 36 passes of 100 flakes at 1400 us: the first pass to end after 5 s.
    EXPECT_EQ(keys.clock_us(), 36u * 140000u);
    EXPECT_EQ(game.last_key, 'c');
    EXPECT_EQ(keys.keys_left(), 1u);
}

TEST_F(NewYearTest, AKeyInMidPassLetsThePassFinish) {
    for (std::uint64_t at : {1'000'000ull, 1'120'000ull, 1'120'001ull, 1ull}) {
        keys = ScriptedBackend{};
        keys.type("x", at);
        ASSERT_FALSE(run([] {
            game.year = 9;
            show_new_year();
        }));
        const std::uint64_t pass = 140000;
        EXPECT_EQ(keys.clock_us(), (at + pass - 1) / pass * pass) << at;
        EXPECT_EQ(keys.keys_left(), 1u) << at;
    }
}

TEST_F(NewYearTest, SnowOnANonBlackBackgroundLeavesTrails) {
    write_file("new_year.ans", "\x1b[0;44m");
    std::set<std::pair<int, int>> drawn;
    console().on_cell_written = [&](int col, int row) {
        const auto c = console().page.ch(col, row);
        if (c == small_dot || c == tiny_dot) drawn.insert({col, row});
    };
    keys.type("x", 3'000'000);
    ASSERT_FALSE(run([] {
        game.year = 9;
        show_new_year();
    }));
    console().on_cell_written = nullptr;
    // Drawn white on blue, no flake is ever swept: every one is still there.
    EXPECT_GT(drawn.size(), 300u);
    for (const auto& [col, row] : drawn) {
        EXPECT_TRUE(char_at(col, row) == small_dot || char_at(col, row) == tiny_dot) << col << "," << row;
        EXPECT_EQ(attr_at(col, row), 0x1F) << col << "," << row;
    }
}

TEST_F(NewYearTest, ThePictureIsDrawnOnABlackBackground) {
    // A picture that sets no colours of its own: the screen is cleared on
    // black whatever the screen before it left, and the texts stand on it.
    write_file("new_year.ans", "\x1b[H");
    keys.type("x", 1);
    ASSERT_FALSE(run([] {
        set_colors(8, 7);
        game.year = 9;
        show_new_year();
    }));
    EXPECT_EQ(attr_at(80, 25), 0x08);
    EXPECT_EQ(attr_at(40, 3), 0x0D);
    EXPECT_EQ(attr_at(40, 6), 0x0D);
}

// The snowfall's draws, listed: placement draws 79 then 25 per flake; each
// pass draws 3 (the drift) and 4 (the fall) per flake, and 2 only for a
// flake that found a blank cell on the screen.
TEST_F(NewYearTest, FlakesDrawTheirNumbersInOrder) {
    keys.type("x", 3 * 140000);  // three passes
    // Flakes 0 to 98 on the blank left half, two cells apart (columns 1 to
    // 29, rows 11 to 23); flake 99 on the "З" of the year's text at (40, 3).
    auto col = [](int i) { return 1 + 2 * (i % 15); };
    auto row = [](int i) { return 11 + 2 * (i / 15); };
    ListedDraws draws;
    for (int i = 0; i < 99; ++i) draws.then({below(79, col(i)), below(25, row(i))});
    draws.then({below(79, 40), below(25, 3)});
    // Pass 1: no drift (1 of 3), no fall (0 of 4); tiny and small flakes
    // by turns (2 of 2 gives the tiny one).
    for (int i = 0; i < 99; ++i) draws.then({below(3, 1), below(4, 0), below(2, i % 2)});
    // On the text, flake 99 draws no flake.
    draws.then({below(3, 1), below(4, 0)});
    // Pass 2: one to the right (2 of 3) and one down (2 of 4, above 1).
    for (int i = 0; i < 99; ++i) draws.then({below(3, 2), below(4, 2), below(2, (i + 1) % 2)});
    draws.then({below(3, 1), below(4, 0)});
    // Pass 3: back to the left (0 of 3), no fall (1 of 4), small flakes.
    for (int i = 0; i < 99; ++i) draws.then({below(3, 0), below(4, 1), below(2, 0)});
    draws.then({below(3, 1), below(4, 0)});

    ASSERT_FALSE(run(
        [&] {
            game.year = 9;
            show_new_year();
        },
        draws));
    EXPECT_EQ(draws.left(), 0u);

    // Each pass swept the flakes of the one before: the small flakes of the
    // last pass stand one row under where they started, and nowhere else.
    std::set<std::pair<int, int>> last;
    for (int i = 0; i < 99; ++i) last.insert({col(i), row(i) + 1});
    for (int c = 1; c <= 80; ++c)
        for (int r = 1; r <= 25; ++r) {
            const bool flake_here = last.count({c, r}) > 0;
            EXPECT_EQ(is_flake(c, r), flake_here) << c << "," << r;
            if (flake_here) { EXPECT_EQ(char_at(c, r), small_dot) << c << "," << r; }
        }
    EXPECT_EQ(text_at(40, 3, 10), "Закончился");
}

TEST_F(NewYearTest, TheWinterMenuThrowsAwayTheKeyThatEndedTheSnow) {
    keys.type("x", 500'000);
    keys.type("q");
    std::size_t left_after_snow = 0;
    ASSERT_FALSE(run([&] {
        game.year = 2;
        show_new_year();
        left_after_snow = keys.keys_left();
        winter_main_menu();
    }));
    EXPECT_EQ(left_after_snow, 2u);
    EXPECT_EQ(game.last_key, 'q');
    EXPECT_EQ(screens_shown(), (std::vector<std::string>{"new_year.ans", "main.asc"}));
}

TEST_F(NewYearTest, TheNeighboursMoveOnBeforeTheFirstWinterTurn) {
    // Title, no saved game, then the winter menu quits and saves as "t".
    keys.type("x").type("0").esc().type("1").type("t\r");
    // One year of the neighbours from the start values, drawn first of all:
    // no land lost (0 of 10), nobody arrives (0 of 10), an income of 20 of
    // 35; the turn draws on from a seeded generator.
    ListedDraws draws{below(10, 0), below(10, 0), below(35, 20)};
    draws.then_seeded(99);
    const ProgramEnd end = run_program_with(draws);
    EXPECT_EQ(end.code, 0);
    ASSERT_TRUE(read_file("t.sav"));
    EXPECT_EQ(game.nb_people, 35);
    EXPECT_EQ(game.nb_land, 74);
    EXPECT_EQ(game.nb_bottles, 56 + 7 * 20);
}

}  // namespace
}  // namespace kel::test
