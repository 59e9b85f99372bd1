#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/cp866.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "game/season.h"
#include "harness.h"
#include "listed_draws.h"
#include "model/game_state.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

using SeasonTest = GameTest;

bool shown(const std::string& name) {
    for (const auto& s : screens_shown())
        if (s == name) return true;
    return false;
}

// The attitudes' drift that opens every turn: 2 of 5 and 1 of 3 leave
// them as they are.
const std::vector<Listed> no_drift = {below(5, 2), below(3, 1)};

// Takes the first list by value, so the shared no_drift stays as it is while b is added to the
// copy. The drift's draws must come first, since a turn makes them before those for the end of the
// reign.
std::vector<Listed> then(std::vector<Listed> a, const std::vector<Listed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SeasonLoop, SeasonsAndYearsAdvance) {
    // Both counters are bytes and wrap. Season 4 or 5 goes past 4, so it becomes 1 and the year
    // moves on; year 255 then becomes 0. Season 255 wraps to 0 before the test against 4, so its
    // year stays at 3.
    struct Case {
        std::uint8_t season, year, next_season, next_year;
    } cases[] = {{1, 1, 2, 1}, {4, 1, 1, 2}, {4, 255, 1, 0}, {0, 7, 1, 7}, {5, 7, 1, 8}, {255, 3, 0, 3}};
    for (auto c : cases) {
        game.season = c.season;
        game.year = c.year;
        advance_season();
        // The casts make the message show numbers; a std::uint8_t would be printed as a character.
        EXPECT_EQ(game.season, c.next_season) << int(c.season);
        EXPECT_EQ(game.year, c.next_year) << int(c.season) << "/" << int(c.year);
    }
}

TEST_F(SeasonTest, EscAtTheLoadOfferEndsBeforeAnyTurn) {
    keys.type(" ").esc();
    ProgramEnd end = run_program_with();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.notes.reign, ReignEnd::left);
    EXPECT_EQ(screens_shown(), (std::vector<std::string>{"kelvoran.asc", "savegame.asc"}));
    EXPECT_FALSE(read_file("scores"));
}

TEST_F(SeasonTest, StartUpShowsTitleInGreenThenTheLoadOffer) {
    write_lines("kelvoran.asc", {"KELVORAN"});
    keys.type(" ");  // the title's key; then the load offer waits
    ProgramEnd end{};
    try {
        end = run_program_with();
        FAIL() << "the load offer should be waiting";
    } catch (const ScriptExhausted&) {}
    (void)end;
    EXPECT_FALSE(console().cursor_visible);
    // The load offer's picture is drawn dark grey on light grey.
    EXPECT_EQ(attr_at(1, 1), 0x78);
    EXPECT_EQ(text_at(13, 13, 4), "LOAD");
    EXPECT_EQ(text_at(48, 10, 16), "Хотите загрузить");
    EXPECT_EQ(text_at(45, 11, 23), "ранее сохраненную игру?");
    EXPECT_EQ(text_at(48, 12, 16), "([1]-да [0]-нет)");
    EXPECT_EQ(game.status, std::string("Деревня    "_k));
}

// A thread that plays on a virtual clock holds the data files across its
// games in a folder: a title changed on the disk after the first game is
// not looked at again by the next, while a game on a real clock reads it
// anew, and a game in another folder reads that folder's.
TEST_F(SeasonTest, VirtualClockGamesHoldTheDataFilesRealClockGamesLookAgain) {
    struct RealClock final : ScriptedBackend {
        bool clock_is_virtual() const override { return false; }
    };
    // The title's first row, as the game shows it at its key.
    auto title = [](ScriptedBackend&& keys) {
        std::string row;
        keys.on_read_key = [&] {
            if (row.empty()) row = row_text(1);
        };
        keys.type(" ").esc();
        EXPECT_EQ(run_program(keys, 1).code, 0);
        return row;
    };
    // Changed by someone else than this game and its tests' writers.
    auto change_on_disk = [](const std::string& first_row) {
        std::ofstream("kelvoran.asc", std::ios::binary | std::ios::trunc) << first_row << "\r\n";
    };
    change_on_disk("OLD TITLE");
    // A file changed in the last second or so is read every time, held by none.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    EXPECT_EQ(title(ScriptedBackend{}), "OLD TITLE");
    change_on_disk("NEW TITLE");
    EXPECT_EQ(title(ScriptedBackend{}), "OLD TITLE") << "a game on a virtual clock looked at the file again";
    EXPECT_EQ(title(RealClock{}), "NEW TITLE");
    change_on_disk("NEWER TITLE");
    EXPECT_EQ(title(RealClock{}), "NEWER TITLE");
    {
        ScratchDir other;
        for (const auto& file : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::copy_file(file.path(), file.path().filename());
        change_on_disk("ANOTHER FOLDER");
        EXPECT_EQ(title(ScriptedBackend{}), "ANOTHER FOLDER");
    }
}

TEST_F(SeasonTest, TitleIsGreenOnBlack) {
    write_lines("kelvoran.asc", {"KELVORAN"});
    keys.type(" ").esc();
    std::vector<std::uint8_t> title_attr;
    // The colours are taken as the title is drawn, because the load offer has replaced it by the
    // time the program ends. The picture here is a single short line, so the far corner at 80, 25
    // shows that the colour covers the whole page and not just the text.
    on_picture_drawn = [&](const std::string& name) {
        if (name == "kelvoran.asc") title_attr = {attr_at(1, 1), attr_at(80, 25), char_at(1, 1)};
    };
    run_program_with();
    // The hook refers to title_attr, a local of this test, so it must not outlive it.
    on_picture_drawn = nullptr;
    // If the title was never drawn the vector is empty, and the indexing below would read past its
    // end; ASSERT stops the test here.
    ASSERT_EQ(title_attr.size(), 3u);
    EXPECT_EQ(title_attr[0], 0x02);
    EXPECT_EQ(title_attr[1], 0x02);
    EXPECT_EQ(title_attr[2], 'K');
}

TEST_F(SeasonTest, NewGameStartsWithTheStartValues) {
    keys.type(" 0");
    try {
        run_program_with();
    } catch (const ScriptExhausted&) {}
    // Waiting in the first winter menu of a new game.
    EXPECT_TRUE(shown("main.asc"));
    EXPECT_EQ(game.year, 1);
    EXPECT_EQ(game.season, 1);
    EXPECT_EQ(game.people, 20);
    EXPECT_EQ(game.weed, 30);
    EXPECT_EQ(game.land, 30);
    EXPECT_EQ(game.bottles, 0);
    EXPECT_NE(game.nb_bottles, 200);  // the neighbours' first year runs before the first turn
    EXPECT_EQ(game.prev_status, game.status);
    EXPECT_GE(game.relations, 48);
    EXPECT_LE(game.relations, 52);
    EXPECT_LE(game.punk_mood, 1);
    EXPECT_EQ(game.last_key, '0');
}

TEST_F(SeasonTest, NeighboursMoveOnOnlyBeforeAWinterTurn) {
    // A summer of year 1 with nothing to show, then the autumn's harvest.
    std::vector<std::string> save = {"1", "3"};
    for (int i = 0; i < 7; ++i) save.push_back("0");
    for (const char* v : {"20", "30", "30", "0", "0", "20", "35", "60", "200", "50", "0", "0"}) save.push_back(v);
    write_lines("t.sav", save);
    keys.type(" 1t\r");
    try {
        run_program_with();
        FAIL() << "the harvest should be waiting";
    } catch (const ScriptExhausted&) {}
    EXPECT_EQ(game.season, 4);
    EXPECT_EQ(screens_shown().back(), "pole.asc");
    EXPECT_EQ(game.nb_people, 35);
    EXPECT_EQ(game.nb_land, 60);
    EXPECT_EQ(game.nb_bottles, 200);
}

TEST_F(SeasonTest, AttitudeDriftDrawsFiveThenThreeAndClamps) {
    // Every pair of draws: the relations move by the draw of 5 less 2, the
    // punks' mood by the draw of 3 less 1, both kept within 0..100.
    struct Case {
        std::int32_t relations, punk_mood;
    } cases[] = {{100, 100}, {0, 0}, {50, 50}, {101, 120}};
    for (auto c : cases) {
        for (int r = 0; r < 5; ++r)
            for (int p = 0; p < 3; ++p) {
                SCOPED_TRACE(testing::Message() << c.relations << "/" << c.punk_mood << ", draws " << r << " " << p);
                ListedDraws draws{below(5, r), below(3, p)};
                run(
                    [&] {
                        game.relations = c.relations;
                        game.punk_mood = c.punk_mood;
                        attitude_drift();
                    },
                    draws);
                EXPECT_EQ(draws.left(), 0u);
                EXPECT_EQ(game.relations, std::clamp(c.relations + r - 2, 0, 100));
                EXPECT_EQ(game.punk_mood, std::clamp(c.punk_mood + p - 1, 0, 100));
            }
    }
}

TEST_F(SeasonTest, RetirementAndDeath) {
    write_lines("scores", {});
    // After the drift, retirement on 1 of 90 - year, death on 1 of 100 - year.
    struct Case {
        std::uint8_t year;
        std::vector<Listed> draws;
        const char* line1;
        int col1;
        const char* line2;
        int col2, row2;
        ReignEnd reported;
    } cases[] = {
        {41, then(no_drift, {below(49, 1)}), "На 41-м году правления ваш наследник", 20,
         "отправил вас на заслуженный отдых.", 21, 11, ReignEnd::retirement},
        {46, then(no_drift, {below(44, 0), below(54, 1)}), "С прискорбием сообщаем, что на 46-м году правления", 10,
         "скончался наш великий правитель... Король умер. Да здравствует король!", 2, 11, ReignEnd::death},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.year));
        ListedDraws draws(c.draws);
        screens_shown().clear();
        keys.type("x");  // the notice
        std::string line1, line2;
        on_screen_shown = [&](const std::string& name) {
            screens_shown().push_back(name);
            if (name == "enttop.asc") {
                line1 = text_at(c.col1, 10, static_cast<int>(utf8_to_cp866(c.line1).size()));
                line2 = text_at(c.col2, c.row2, static_cast<int>(utf8_to_cp866(c.line2).size()));
            }
        };
        keys.type("\r").type("x");  // an empty name, the list's key
        auto end = run(
            [&] {
                game.year = c.year;
                game.season = 3;
                play_season_turn();
            },
            draws);
        ASSERT_TRUE(end);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(end->code, 0);
        EXPECT_EQ(line1, c.line1);
        EXPECT_EQ(line2, c.line2);
        EXPECT_EQ(game.end_notes.reign, c.reported);
        EXPECT_EQ(screens_shown(), (std::vector<std::string>{"temp.asc", "enttop.asc", "topscore.asc"}));
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

TEST_F(SeasonTest, NoRetirementOrDeathAtTheEndOfTheirRanges) {
    write_lines("scores", {});
    // How the reign ends in one turn of the year: "retired", "died" or "".
    // A reign that goes on plays the spring's phases on a seeded generator
    // until the keys run out.
    auto end_of_reign = [&](std::uint8_t year, const std::vector<Listed>& listed) {
        // Each case starts with a fresh script, as a reign that went on may have left keys or a
        // changed state behind.
        keys = ScriptedBackend{};
        keys.idle_limit_us = 1000000;  // a field left waiting gives up soon
        keys.type("x\rx");
        std::string how;
        on_screen_shown = [&](const std::string& name) {
            // The retirement notice begins at column 20 with "На ". The death notice begins at
            // column 10, so column 20 falls inside its second word and reads "ием". If the hall of
            // fame never opens, the answer stays empty.
            if (name == "enttop.asc") how = text_at(20, 10, 3) == "На " ? "retired" : "died";
        };
        ListedDraws draws(listed);
        // Once the listed draws are used up, the spring's phases draw from a generator seeded with
        // 1, so a reign that goes on does not run out of draws.
        draws.then_seeded(1);
        try {
            run(
                [&] {
                    game.year = year;
                    game.season = 2;
                    play_season_turn();
                },
                draws);
        } catch (const ScriptExhausted&) {
            // The reign went on into the spring's phases.
        }
        EXPECT_EQ(draws.left(), 0u);
        return how;
    };
    // In years 89 and 90 the retirement's count is 1 and 0, in 99 and 100
    // the death's: the draw can give nothing but 0, so that end never
    // comes. Beyond them the count wraps to nearly 65536.
    struct Case {
        // Death is drawn for only when the retirement draw was not 1, so a row that ends in
        // "retired" lists one draw and the others list two. In year 98 the counts are 90 - 98 =
        // -8, which is 65528 in 16 bits, and 100 - 98 = 2.
        std::uint8_t year;
        std::vector<Listed> draws;  // after the drift
        const char* how;
    } cases[] = {
        {88, {below(2, 1)}, "retired"},
        {88, {below(2, 0), below(12, 0)}, ""},
        {89, {below(1, 0), below(11, 1)}, "died"},
        {89, {below(1, 0), below(11, 0)}, ""},
        {90, {below(0, 0), below(10, 1)}, "died"},
        {98, {below(65528, 0), below(2, 1)}, "died"},
        {98, {below(65528, 1)}, "retired"},
        {99, {below(65527, 0), below(1, 0)}, ""},
        {100, {below(65526, 0), below(0, 0)}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.year));
        EXPECT_EQ(end_of_reign(c.year, then(no_drift, c.draws)), c.how);
    }
}

// The retirement and death draws are made only once their year tests have
// passed: counted by the draws between the start of the turn and the New
// Year screen.
TEST_F(SeasonTest, EndOfReignDrawsOnlyPastTheirYears) {
    // Thrown from the phase hook to leave the turn as soon as the New Year screen is reached. A
    // reign that ended earlier would not throw it, and EXPECT_THROW would fail.
    struct Stop {};
    struct Case {
        std::uint8_t year;
        // The rows stand on both sides of each limit: year 40 makes no draw, 41 and 45 make the
        // retirement draw alone, and 46 makes both. Each listed result is 0, so the turn goes on.
        std::vector<Listed> end_of_reign;  // no end comes
    } cases[] = {
        {2, {}},
        {40, {}},
        {41, {below(49, 0)}},
        {45, {below(45, 0)}},
        {46, {below(44, 0), below(54, 0)}},
        {200, {below(90 - 200, 0), below(100 - 200, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.year));
        ListedDraws draws(then(no_drift, c.end_of_reign));
        std::size_t at_start = 0, at_new_year = 0;
        on_turn_started = [&] { at_start = draws.made(); };
        on_phase_run = [&](std::string_view phase) {
            if (phase == "show_new_year") {
                at_new_year = draws.made();
                throw Stop{};
            }
        };
        EXPECT_THROW(run(
                         [y = c.year] {
                             game.year = y;
                             game.season = 1;
                             play_season_turn();
                         },
                         draws),
                     Stop);
        // The two draws of the drift come before the turn-started hook, so subtracting them leaves
        // just the draws for the end of the reign.
        EXPECT_EQ(at_start, 2u);
        EXPECT_EQ(at_new_year - at_start, c.end_of_reign.size());
        EXPECT_EQ(draws.left(), 0u);
    }
    // Both hooks refer to locals of this test, so they are cleared before those go out of scope.
    on_turn_started = nullptr;
    on_phase_run = nullptr;
}

TEST_F(SeasonTest, WinterMenuScreen) {
    keys.type("x");
    auto end = run([] {
        // A key other than the scripted one is put in first, so that the 'x' found afterwards must
        // have been stored by the menu.
        game.last_key = 'q';
        winter_main_menu();
    });
    EXPECT_FALSE(end);
    EXPECT_EQ(game.last_key, 'x');
    EXPECT_EQ(screens_shown(), std::vector<std::string>{"main.asc"});
    // The frame: single lines over columns 22..77 and rows 2..24.
    EXPECT_EQ(text_at(22, 2, 1), "┌");
    EXPECT_EQ(text_at(77, 2, 1), "┐");
    EXPECT_EQ(text_at(22, 24, 1), "└");
    EXPECT_EQ(text_at(77, 24, 1), "┘");
    EXPECT_EQ(text_at(22, 12, 1), "│");
    EXPECT_EQ(text_at(77, 12, 1), "│");
    // The frame looks raised: white on the top and left lines, dark grey on the right and bottom
    // ones. The top right corner goes with the right side and the bottom left corner with the left
    // side.
    EXPECT_EQ(attr_at(22, 2), 0x7F);
    EXPECT_EQ(attr_at(50, 2), 0x7F);
    EXPECT_EQ(attr_at(77, 2), 0x78);
    EXPECT_EQ(attr_at(22, 24), 0x7F);
    EXPECT_EQ(attr_at(50, 24), 0x78);
    EXPECT_EQ(attr_at(77, 12), 0x78);
    EXPECT_EQ(attr_at(1, 1), 0x78);  // the picture in dark grey on light grey
    EXPECT_EQ(text_at(40, 6, 18), "F1 - Посмотреть...");
    EXPECT_EQ(text_at(40, 18, 19), "ESC - Выход из игры");
    EXPECT_EQ(text_at(30, 20, 38), "ЛЮБАЯ ДРУГАЯ КЛАВИША - ПРОДОЛЖИТЬ ИГРУ");
    EXPECT_EQ(attr_at(40, 6), 0x71);
    // The last cell of the text on row 20: it starts at column 30 and is 38 long, so it ends at
    // 67.
    EXPECT_EQ(attr_at(67, 20), 0x71);
}

TEST_F(SeasonTest, WinterMenuKeys) {
    struct Case {
        const char* name;
        std::function<void(ScriptedBackend&)> script;
        std::uint8_t last_key;
        std::vector<std::string> screens;
    } cases[] = {
        {"other extended key continues", [](ScriptedBackend& k) { k.extended(60); }, 60, {"main.asc"}},
        {"extended 27 leaves Esc", [](ScriptedBackend& k) { k.extended(27); }, 27, {"main.asc"}},
        {"F1 then info menu 0 redraws the menu",
         [](ScriptedBackend& k) { k.f1().type("0").type("z"); },
         'z',
         {"main.asc", "papirus.asc", "main.asc"}},
        {"Esc then 0 continues", [](ScriptedBackend& k) { k.esc().type("52x0"); }, '0', {"main.asc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens_shown().clear();
        c.script(keys);
        auto end = run([] { winter_main_menu(); });
        EXPECT_FALSE(end);
        EXPECT_EQ(game.last_key, c.last_key);
        EXPECT_EQ(screens_shown(), c.screens);
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

// The menu's picture is drawn in whatever colour is current. The first time that is 0x78; after
// the info menu it is 0x71, blue on light grey, and the redraw keeps it.
TEST_F(SeasonTest, MenuRedrawnAfterTheInfoMenuInheritsItsColours) {
    std::vector<std::uint8_t> picture_attr;
    on_picture_drawn = [&](const std::string& name) {
        if (name == "main.asc") picture_attr.push_back(attr_at(1, 1));
    };
    keys.f1().type("0").type("z");
    run([] { winter_main_menu(); });
    on_picture_drawn = nullptr;
    EXPECT_EQ(picture_attr, (std::vector<std::uint8_t>{0x78, 0x71}));
}

TEST_F(SeasonTest, QuitConfirmationBox) {
    keys.esc();
    try {
        run([] { winter_main_menu(); });
        FAIL();
    } catch (const ScriptExhausted&) {}
    EXPECT_EQ(text_at(35, 8, 31), "╔═════════════════════════════╗");
    EXPECT_EQ(text_at(35, 14, 31), "╚═════════════════════════════╝");
    EXPECT_EQ(text_at(35, 11, 1), "║");
    EXPECT_EQ(attr_at(35, 8), 0x7F);
    EXPECT_EQ(attr_at(65, 8), 0x78);
    EXPECT_EQ(attr_at(65, 11), 0x78);
    EXPECT_EQ(attr_at(36, 14), 0x78);
    EXPECT_EQ(text_at(39, 9, 23), "Стопудово хочешь выйти?");
    EXPECT_EQ(text_at(38, 11, 23), "[1] - Да-а-а! ХАЧУУУ!!!");
    EXPECT_EQ(text_at(38, 12, 24), "[0] - Ой! Блин! Гоню!...");
    EXPECT_EQ(attr_at(39, 9), 0x78);
    // The fill blanked the box's inside, also where the menu frame was.
    EXPECT_EQ(text_at(36, 10, 29), std::string(29, ' '));
}

TEST_F(SeasonTest, QuitWithAnEmptyNameGoesToTheHallOfFame) {
    keys.type(" 0").esc().type("1").enter();  // quit, no name
    keys.type_utf8("Вася").enter().type("x");
    ProgramEnd end = run_program_with();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.notes.reign, ReignEnd::quit);
    EXPECT_TRUE(shown("topscore.asc"));
    auto scores = read_file("scores");
    ASSERT_TRUE(scores);
    EXPECT_EQ(scores->substr(0, 6), utf8_to_cp866("Вася\r\n"));
}

TEST_F(SeasonTest, QuitWithANameSavesAndEndsWithoutTheHallOfFame) {
    keys.type(" 0").esc().type("1").type("game1").enter();
    ProgramEnd end = run_program_with();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.notes.reign, ReignEnd::saved);
    EXPECT_FALSE(shown("enttop.asc"));
    auto save = read_file("game1.sav");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->substr(0, 6), "1\r\n1\r\n");
}

TEST_F(SeasonTest, EscLeftByATurnEndsTheLoop) {
    keys.type(" 0").extended(27);
    keys.type("20\r");  // the feeding asks no question, so Esc stays
    ProgramEnd end = run_program_with();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.notes.reign, ReignEnd::left);
    EXPECT_FALSE(shown("enttop.asc"));
}

TEST_F(SeasonTest, MissingPictureIsARunTimeError) {
    std::remove("main.asc");
    keys.type(" 0");
    ProgramEnd end = run_program_with();
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(end.notes.reign, ReignEnd::none);
    EXPECT_EQ(end.report.rfind("Runtime error 2 at ", 0), 0u) << end.report;
    ASSERT_EQ(end.report.size(), std::string("Runtime error 2 at 0000:0000.").size());
    EXPECT_EQ(end.report.back(), '.');
    // The location is the same on every run.
    keys.type(" 0");
    EXPECT_EQ(run_program_with().report, end.report);
}

TEST_F(SeasonTest, KeysWaitingBeforeTheMenuAreDiscarded) {
    keys.type("a").type("b");
    run([] {
        // The first key arrives while the game is busy elsewhere.
        for (int i = 0; i < 10; ++i) wait_micro(0, 50000);
        winter_main_menu();
    });
    EXPECT_EQ(game.last_key, 'b');
}

}  // namespace
}  // namespace kel::test
