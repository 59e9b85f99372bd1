// Hostile input at every door of the game: typed save names, damaged saved
// games, damaged hall-of-fame lists, broken ANSI pictures and oversized
// guide pages. Each gets the answer the game gives it, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/cp866.h"
#include "base/text_file.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "harness.h"
#include "screens/saved_game_file.h"
#include "screens/scores_file.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

using BadInputTest = GameTest;

std::set<std::string> files_here() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

bool some_screen_row_holds(const ScreenRecorder& rec, int row, const std::string& utf8) {
    for (const auto& screen : rec.screens)
        if (screen[row - 1].find(utf8) != std::string::npos) return true;
    return false;
}

// Names that are no plain file name of the current directory are refused
// at the save screen with a message, and the name is asked for again.
TEST_F(BadInputTest, SaveNamesThatAreNoPlainFileName) {
    for (const char* typed : {"a/b", "../up", "..", ".hidden", "/tmp/x", "a\\b"}) {
        SCOPED_TRACE(typed);
        keys = ScriptedBackend{};
        ScreenRecorder rec(keys);
        const auto before = files_here();
        keys.type(typed).enter().type("ok").enter();
        auto end = run([] {
            game.people = 4321;
            save_game();
        });
        ASSERT_TRUE(end);
        EXPECT_EQ(end->code, 0);
        EXPECT_TRUE(some_screen_row_holds(rec, 18, "! Таким именем файл не назвать"));
        // Only the second name was written, and nothing outside this directory.
        auto after = files_here();
        after.erase("ok.sav");
        EXPECT_EQ(after, before);
        EXPECT_FALSE(fs::exists("../up.sav"));
        EXPECT_FALSE(fs::exists("/tmp/x.sav"));
        auto bytes = read_file("ok.sav");
        ASSERT_TRUE(bytes);
        EXPECT_NE(bytes->find("\r\n4321\r\n"), std::string::npos);
        fs::remove("ok.sav");
    }
}

// Eight Cyrillic letters fill the field (a ninth is not taken) and become
// a UTF-8 file name; the load offer finds the game under the same name.
TEST_F(BadInputTest, EightCyrillicLettersMakeAUtf8FileName) {
    keys.type_utf8("Абвгдежзи").enter();
    auto end = run([] {
        game.year = 9;
        save_game();
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 0);
    EXPECT_EQ(game.line_buf, std::string("Абвгдежз"_k) + ".sav");
    EXPECT_TRUE(fs::exists("Абвгдежз.sav"));
    EXPECT_EQ(files_here().count("Абвгдежз.sav"), 1u);

    keys.type("1").type_utf8("Абвгдежз").enter();
    EXPECT_FALSE(run([] { offer_load(); }));
    EXPECT_EQ(game.year, 9);
}

// Codes 240 to 255 are refused by the name field; 239 (я) is a letter.
TEST_F(BadInputTest, CodesAbove239AreRefusedByTheNameField) {
    std::string typed = "a";
    for (int c = 240; c <= 255; ++c) typed += static_cast<char>(c);
    typed +=
        "\xEF"
        "b";
    keys.type(typed).enter();
    auto end = run([] { save_game(); });
    ASSERT_TRUE(end);
    EXPECT_EQ(game.line_buf,
              "a\xEF"
              "b.sav");
    EXPECT_TRUE(fs::exists("aяb.sav"));
}

// A saved game that is not 21 numbers: a short message, the name asked
// again, and the game in memory left exactly as it was; what the loader
// does take is taken as read.
TEST_F(BadInputTest, DamagedSavedGames) {
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        std::int32_t year, people;  // when it loads
    } cases[] = {
        {"missing lines read as 0", "3\r\n", true, 3, 0},
        {"empty file reads as all 0", "", true, 0, 0},
        {"blank lines are skipped before a number", "\r\n\r\n  4\r\n", true, 4, 0},
        {"text after a number is ignored", "6 years\r\n1 winter\r\n", true, 6, 0},
        {"negative year keeps its low 8 bits", "-1\r\n", true, 255, 0},
        {"the largest and smallest 32-bit numbers", "1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n-2147483648\r\n",
         true, 1, -2147483647 - 1},
        {"letters", "12\r\n1\r\nzwei\r\n", false, 0, 0},
        {"digits then letters", "12abc\r\n", false, 0, 0},
        {"a number beyond 32 bits", "1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n2147483648\r\n", false, 0, 0},
        {"below 32 bits", "1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n-2147483649\r\n", false, 0, 0},
        {"a lone minus sign", "-\r\n", false, 0, 0},
        {"binary junk",
         std::string("\x7f"
                     "ELF\x02\x01\x01\x00\x00\x00",
                     10),
         false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("d.sav", c.bytes);
        keys = ScriptedBackend{};
        ScreenRecorder rec(keys);
        keys.type("1d").enter().enter();  // the second Enter gives up after a refusal
        auto end = run([] { offer_load(); });
        EXPECT_FALSE(end);
        if (c.loads) {
            EXPECT_EQ(game.year, c.year);
            EXPECT_EQ(game.people, c.people);
            EXPECT_EQ(keys.keys_left(), 1u);
        } else {
            EXPECT_TRUE(some_screen_row_holds(rec, 19, "! Файл испорчен, не читается"));
            EXPECT_EQ(keys.keys_left(), 0u);
            EXPECT_EQ(saved_game_lines(game), saved_game_lines(GameState{}));
        }
    }
}

// A "scores" list with a number line that is no number stops the program
// with run-time error 106 before anything is shown, and is left as it was.
TEST_F(BadInputTest, JunkNumbersInTheHallOfFameAreError106) {
    for (const std::string junk : {"12x", "99999999999", "--1", "seven", "\x01\xfe"}) {
        SCOPED_TRACE(junk);
        const std::string bytes = "Ivan\r\n(Город      )\r\n500\r\nPetr\r\n(Село)\r\n" + junk + "\r\n";
        write_file("scores", bytes);
        keys = ScriptedBackend{};
        keys.type("Me\rx");
        screens_shown().clear();
        auto end = run([] {
            game.people = 1000;
            show_hall_of_fame();
        });
        ASSERT_TRUE(end);
        EXPECT_EQ(end->code, 106);
        EXPECT_EQ(end->report.rfind("Runtime error 106 at ", 0), 0u) << end->report;
        EXPECT_TRUE(screens_shown().empty());
        EXPECT_EQ(read_file("scores"), bytes);
    }
}

// A list that breaks off inside a record: the missing name, title and
// count read as empty and 0, and the ruler enters above the empty ones.
TEST_F(BadInputTest, HallOfFameCutInsideARecord) {
    write_file("scores", "Ivan\r\n(Город      )\r\n500\r\nPetr\r\n");
    keys.type("Me\rx");
    EXPECT_FALSE(run([] {
        game.people = 30;
        show_hall_of_fame();
    }));
    auto f = TextFile::open("scores");
    auto list = read_scores(f);
    EXPECT_EQ(list[0].name, "Ivan");
    EXPECT_EQ(list[1].name, "Me");
    EXPECT_EQ(list[1].people, 30);
    EXPECT_EQ(list[2].name, "Petr");
    EXPECT_EQ(list[2].status, "");
    EXPECT_EQ(list[2].people, 0);
}

// Sequences far beyond the renderer's limits: a hundred parameters still
// end at their final letter and act with the first ones they kept; a file
// that ends inside a sequence drops it.
TEST_F(BadInputTest, OversizedAnsiSequences) {
    std::string hundred_params = "\x1b[";
    for (int i = 0; i < 99; ++i) hundred_params += "1;";
    hundred_params += "31mX";
    std::string hundred_h = "\x1b[5;10";
    for (int i = 0; i < 98; ++i) hundred_h += ";7";
    hundred_h += "HY";
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void()> check;
    } cases[] = {
        {"a hundred parameters to m", hundred_params,
         [] {
             // The ten parameters kept are all 1: bold is on for the X, and
             // the 31 that came too late is not applied.
             EXPECT_EQ(char_at(1, 1), 'X');
             EXPECT_EQ(attr_at(1, 1), 0x0F);
             EXPECT_EQ(where_x(), 2);
         }},
        {"a hundred parameters to H", hundred_h, [] { EXPECT_EQ(char_at(10, 5), 'Y'); }},
        {"a parameter of a hundred digits", "\x1b[" + std::string(100, '3') + "mZ",
         [] { EXPECT_EQ(attr_at(1, 1), 0x06); }},  // 33: brown
        {"ends inside a sequence", "abc\x1b[1;3",
         [] {
             EXPECT_EQ(text_at(1, 1, 4), "abc ");
             EXPECT_EQ(where_x(), 4);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("bad.ans", c.bytes);
        keys = ScriptedBackend{};
        EXPECT_FALSE(run([] { show_ansi_screen("bad"); }));
        c.check();
    }
}

// A guide page longer than the screen: rows past 25 cannot be reached, so
// the lines beyond are written on from where the cursor stands; the page
// after it is drawn as usual.
TEST_F(BadInputTest, GuidePageLongerThanTheScreen) {
    std::string guide;
    for (int i = 1; i <= 22; ++i) guide += "L" + std::to_string(i) + "\r\n";
    guide += " \x04\r\nnext\r\n";
    write_file("kelvoran.txt", guide);
    ScreenRecorder rec(keys);
    keys.type("9").type("x").type("x").type("0");
    EXPECT_FALSE(run([] { show_info_menu(); }));
    ASSERT_EQ(rec.screens.size(), 4u);
    const auto& page = rec.screens[1];
    EXPECT_EQ(page[4], "    L1");
    EXPECT_EQ(page[23], "    L20");
    EXPECT_EQ(page[24], "    L21L22");
    EXPECT_EQ(rec.screens[2][4], "next");
}

}  // namespace
}  // namespace kel::test
