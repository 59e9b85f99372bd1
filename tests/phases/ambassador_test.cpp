/*
 * Plays the ambassador's visit on listed draws and scripted keys, then checks the page and the
 * state it leaves. The first draw, 1 of 7, brings the visit, and the second, below 15, sets the
 * land asked for. Each run begins with a fresh GameState, so a case sets its fields inside the
 * piece; the global game still holds the outcome once run returns.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "harness.h"
#include "model/game_state.h"
#include "phase_guard_cases.h"
#include "phases/ambassador.h"

namespace kel::test {
namespace {

class AmbassadorTest : public PhaseTest {};

// Each skipped row breaks a single condition: a year outside 5 to 27, season 2 instead of 3,
// enough land, or a draw other than 1. Land counts as short while nb_land is under twice
// nb_people: 60 against 30 skips, but 61 against 31 passes, since 2 * 31 is 62.
TEST_F(AmbassadorTest, GuardTestsInOrder) {
    auto state = [](int year, int season, int nb_people, int nb_land) {
        return [=] {
            game.year = static_cast<std::uint8_t>(year);
            game.season = static_cast<std::uint8_t>(season);
            game.nb_people = nb_people;
            game.nb_land = nb_land;
        };
    };
    check_guards(ambassador_phase, "give.asc", "0 ",
                 {
                     {"year 4, no draw", state(4, 3, 35, 60), {}, false, 0},
                     {"year 28, no draw", state(28, 3, 35, 60), {}, false, 0},
                     {"spring, no draw", state(10, 2, 35, 60), {}, false, 0},
                     {"two hectares a head, no draw", state(10, 3, 30, 60), {}, false, 0},
                     {"year 5, draw not 1", state(5, 3, 35, 60), {below(7, 0)}, false, 1},
                     {"year 5", state(5, 3, 35, 60), {below(7, 1)}, true, 1},
                     {"year 27", state(27, 3, 31, 61), {below(7, 1)}, true, 1},
                 });
}

TEST_F(AmbassadorTest, AsksForFiveToNineteenHectares) {
    // The visit (1 of 7), then 5 ha plus a draw of 15.
    for (int draw = 0; draw < 15; ++draw) {
        SCOPED_TRACE(draw);
        ListedDraws draws{below(7, 1), below(15, draw)};
        // The 0 refuses, and the space dismisses the notice that follows.
        fresh_keys().type("0 ");
        run(
            [] {
                // nb_people and nb_land keep the fresh state's 35 and 60, which pass the guard
                // because 60 is under 70.
                game.year = 10;
                game.season = 3;
                ambassador_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        int n = 0;
        // Reads digits from column 28 up to the first cell that is not one: "19" gives 1, then 1 *
        // 10 + 9.
        for (int c = 28; char_at(c, 6) >= '0' && char_at(c, 6) <= '9'; ++c) n = n * 10 + char_at(c, 6) - '0';
        EXPECT_EQ(n, 5 + draw);
        EXPECT_EQ(text_at(28 + (n > 9 ? 2 : 1), 6, 2), " ?");
    }
}

// A gift adds 35 to relations, 20 bottles and the 15 ha to nb_land, and takes 15 from land. A
// refusal costs 25 relations when they are at least 15, so 15 ends at -10, while 14 only drops to
// 0. Neither answer clips its results to bounds: 115 and -3 stand.
TEST_F(AmbassadorTest, GiftAndRefusal) {
    // A visit (1 of 7) asking for 5 + 10 ha.
    struct Case {
        const char* name;
        int relations, land;
        const char* keys;
        std::uint8_t last_key;
        int relations_after, land_after, bottles_after, nb_land_after;
    };
    // The key strings are split because \x takes every hex digit after it: "\x1b1" would be read
    // as one oversized character, not Escape and 1.
    const Case cases[] = {
        {"gift lifts relations past 100", 80, 30, "1 ", '1', 115, 15, 27, 75},
        {"gift of more than we have", 50, 12, "1 ", '1', 85, -3, 27, 75},
        {"refusal below zero", 20, 30, "0 ", '0', -5, 30, 7, 60},
        {"refusal from 15", 15, 30, "0 ", '0', -10, 30, 7, 60},
        {"refusal under 15", 14, 30, "0 ", '0', 0, 30, 7, 60},
        {"refusal from 40", 40, 30, "0 ", '0', 15, 30, 7, 60},
        // Other keys are ignored; the last key is a notice and not stored.
        {"other keys ignored", 40, 30,
         "x\x1b\r2"
         "0"
         "\x1b",
         '0', 15, 30, 7, 60},
        {"notice key not stored", 80, 30,
         "\x1b"
         "1"
         "0",
         '1', 115, 15, 27, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_keys().type(c.keys);
        ListedDraws draws{below(7, 1), below(15, 10)};
        run(
            [&] {
                game.year = 10;
                game.season = 3;
                game.relations = c.relations;
                game.land = c.land;
                game.bottles = 7;
                ambassador_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        // An empty script shows that the notice took its own key after the answer.
        EXPECT_EQ(keys.keys_left(), 0u);
        EXPECT_EQ(text_at(5, 3, 48), "С соседних земель прибыл посол с... с посланием:");
        EXPECT_EQ(text_at(5, 5, 43), "Чуваки! У нас напряг с землей. Не подгоните");
        EXPECT_EQ(row_text(6), "    по-братски гектарчиков 15 ?");
        EXPECT_EQ(text_at(10, 8, 28), "[1] - Ну чтож, пожертвуем...");
        EXPECT_EQ(text_at(10, 9, 21), "[0] - Не, самим мало!");
        if (c.last_key == '1') {
            EXPECT_EQ(row_text(11), "В знак благодарности соседи");
            EXPECT_EQ(row_text(12), "прислали нам ящик водки");
        } else {
            EXPECT_EQ(row_text(11), "Синяки сильно обиделись. Политические");
            EXPECT_EQ(row_text(12), "отношения немного ухудшились");
        }
        EXPECT_EQ(game.last_key, c.last_key);
        EXPECT_EQ(game.relations, c.relations_after);
        EXPECT_EQ(game.land, c.land_after);
        EXPECT_EQ(game.bottles, c.bottles_after);
        EXPECT_EQ(game.nb_land, c.nb_land_after);
        EXPECT_EQ(game.nb_people, 35);
        EXPECT_EQ(game.nb_bottles, 200);
    }
}

}  // namespace
}  // namespace kel::test
