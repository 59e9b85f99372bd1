/*
 * Plays the thieves', punk visit and punk arrival phases with scripted keys and draws, and
 * compares the resulting state and page with exact values. A test queues its keys and lists each
 * draw as a count and its result, in the order the phase asks for them. It then hands `run` a body
 * that sets the state and calls the phase. Afterwards no draw may be left over, so the counts pin
 * the formulas as much as the results do.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "listed_draws.h"
#include "phases/thieves_punks.h"

namespace kel::test {
namespace {

// Thieves come on a draw of 1 of 25.
class ThievesTest : public GameTest {};

TEST_F(ThievesTest, LettingThemHaveItTakesAPartOfTheStoreBeforeTheChange) {
    // They take 1 plus a draw of a twentieth of the store: under 40 t the
    // count is 0 or 1, and they take 1.
    struct Case {
        std::int32_t weed;
        std::int32_t relations;
        std::int32_t relations_after;
        std::int32_t count, drawn, taken;
    };
    // The count is the store over 20 in whole numbers: 39 gives 1, 40 gives 2, 4000 gives 200.
    // Relations grow by a ninth of themselves, rounded down: 8 + 0, 9 + 1, 50 + 5, 100 + 11. The
    // first case has an empty store and still gives up 1 t, so its weed ends at -1.
    for (const Case c : {Case{0, 100, 111, 0, 0, 1}, Case{39, 8, 8, 1, 0, 1}, Case{40, 9, 10, 2, 1, 2},
                         Case{4000, 50, 55, 200, 199, 200}}) {
        SCOPED_TRACE(c.weed);
        ListedDraws draws{below(25, 1), below(c.count, c.drawn)};
        const std::int32_t taken = c.taken;
        // Esc and other keys are ignored at the choice; the last notice key
        // is not stored.
        keys.esc().type("7").type("1").esc();
        run(
            [&] {
                game.year = 6;
                game.weed = c.weed;
                game.relations = c.relations;
                game.bottles = 3;
                thieves_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(game.weed, c.weed - taken);
        EXPECT_EQ(game.relations, c.relations_after);
        // Four bottles are added to the 3, the same four that row 24 speaks of.
        EXPECT_EQ(game.bottles, 7);
        EXPECT_EQ(game.last_key, '1');
        EXPECT_EQ(keys.keys_left(), 0u);
        // The arguments are column, row and width, and the width counts characters, not the bytes
        // of the UTF-8 literal. `row_text` compares a whole row instead, so its 37 leading spaces
        // put the text at column 38.
        EXPECT_EQ(text_at(50, 12, 27), "Бдительные граждане поймали");
        EXPECT_EQ(text_at(49, 19, 20), "навешать 3,14здюлей!");
        EXPECT_EQ(row_text(22), std::string(37, ' ') + "Этот щедрый жест был был с благодарностью");
        EXPECT_EQ(text_at(38, 23, 41), "встречен вашими соседями. И в знак дружбы");
        EXPECT_EQ(text_at(38, 24, 37), "они прислали нам четыре пузыря водки.");
        EXPECT_EQ(row_text(25), "");
    }
}

TEST_F(ThievesTest, TakingItBackGainsTwoToFourBottlesAndWritesDownToTheLastRow) {
    // 2 + 2 of 3 bottles.
    ListedDraws draws{below(25, 1), below(3, 2)};
    const std::int32_t bottles = 4;
    // The 0 makes the choice; the z only closes the notice, so it must not show up in `last_key`.
    keys.type("0").type("z");
    run(
        [] {
            game.year = 29;
            game.season = 3;
            game.weed = 500;
            game.relations = 100;
            thieves_phase();
        },
        draws);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(game.bottles, bottles);
    EXPECT_EQ(game.weed, 500);
    EXPECT_EQ(game.relations, 90);
    EXPECT_EQ(game.last_key, '0');
    EXPECT_EQ(row_text(22),
              std::string(38, ' ') + "У синяков отобрали " + std::to_string(bottles) + " бутылки водки и");
    EXPECT_EQ(text_at(39, 23, 41), "пинками депортировали с нашей территории.");
    EXPECT_EQ(text_at(39, 24, 42), "Эта акция подорвала политические отношения");
    EXPECT_EQ(row_text(25), std::string(38, ' ') + "с соседями, зато ганджубас остался цел.");
    EXPECT_EQ(row_text(1), "") << "the page must not scroll";
}

TEST_F(ThievesTest, TheBottlesTakenSpanTwoToFour) {
    std::set<std::int32_t> seen;
    for (int drawn = 0; drawn < 3; ++drawn) {
        ListedDraws draws{below(25, 1), below(3, drawn)};
        keys.type("0").type("z");
        run(
            [] {
                game.year = 10;
                thieves_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        // The stock equals the gain only because each run starts with no bottles. If they carried
        // over, the second run would give 2 + 3 = 5 and the set would not match.
        seen.insert(game.bottles.value());
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{2, 3, 4}));
}

class PunkVisitTest : public GameTest {};

TEST_F(PunkVisitTest, SummerSmokesTheSowingUnlessTheDrawIsZero) {
    // The visit (1 of 28), a draw of 8 (0 or another), then the smoked
    // tonnes (3 + a draw of 13) or the bottles left behind (1 + a draw of 5).
    struct Case {
        int season;
        bool zero_draw;
        bool smoked;
        std::int32_t n;
    };
    for (const Case c : {Case{3, false, true, 15}, Case{3, true, false, 5}, Case{1, false, false, 1},
                         Case{2, false, false, 3}, Case{4, false, false, 5}, Case{4, true, false, 1}}) {
        SCOPED_TRACE(testing::Message() << "season " << c.season << " zero " << c.zero_draw);
        // The draw of 8 is made in every season, although it only matters in season 3, where 0
        // makes the punks leave. The branch then decides which count is asked for last: 15 t is 3
        // + 12 of 13, and 5 bottles are 1 + 4 of 5, both the top of their range.
        ListedDraws draws{below(28, 1), below(8, c.zero_draw ? 0 : 5),
                          c.smoked ? below(13, c.n - 3) : below(5, c.n - 1)};
        const std::int32_t n = c.n;
        keys.esc();
        // The list of screens grows from run to run, and each case expects exactly one picture.
        screens_shown().clear();
        run(
            [&] {
                game.season = static_cast<std::uint8_t>(c.season);
                game.has_punks = 1;
                game.punk_upkeep = 14;
                // With nothing sown, smoking 15 t must leave -15: the loss is subtracted in full,
                // not cut at zero.
                game.sown = 0;
                game.bottles = 10;
                game.last_key = 'q';
                punk_visit_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(screens_shown(), std::vector<std::string>{"punk.asc"});
        EXPECT_EQ(game.last_key, 'q');
        // The upkeep stays at 14 even when the punks leave. Only `has_punks` tells whether a group
        // is here.
        EXPECT_EQ(game.punk_upkeep, 14);
        if (c.smoked) {
            EXPECT_EQ(game.sown, -n);
            // The apology is always one bottle, whatever was smoked.
            EXPECT_EQ(game.bottles, 11);
            EXPECT_EQ(game.has_punks, 1);
            EXPECT_EQ(row_text(6), std::string(34, ' ') + "Панки случайно скурили " + std::to_string(n) + "т. посевов");
            EXPECT_EQ(text_at(35, 7, 37), "Но они извиняются и дарят нам пузырь.");
        } else {
            EXPECT_EQ(game.sown, 0);
            EXPECT_EQ(game.bottles, 10 + n);
            EXPECT_EQ(game.has_punks, 0);
            EXPECT_EQ(text_at(40, 6, 21), "Панки решили свалить.");
            EXPECT_EQ(row_text(8), std::string(39, ' ') + "Они где-то надыбали " + std::to_string(n) + " бут. водки");
            EXPECT_EQ(text_at(40, 9, 29), "и оставляют нам ее в подарок.");
        }
    }
}

class PunkArrivalTest : public GameTest {};

TEST_F(PunkArrivalTest, TheGroupIsEvenAndAtMostTwiceTheYearPlusTwo) {
    // The arrival (1 of 40) in year 7, then the group: twice 1 plus a draw
    // of 9 (the year plus 2).
    ListedDraws draws{below(40, 1), below(9, 8)};
    // 2 * (1 + 8) = 18, the largest group year 7 allows.
    const std::int32_t group = 18;
    keys.type("1").type("x");
    run(
        [] {
            game.year = 7;
            punk_arrival_phase();
        },
        draws);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(game.punk_upkeep, group);
    EXPECT_EQ(row_text(3), std::string(34, ' ') + "Приезжие панки (" + std::to_string(group) + "чел.) попросили");
    EXPECT_EQ(text_at(35, 4, 25), "немного тут потусоваться.");
    EXPECT_EQ(text_at(38, 6, 25), "[1] - пусть потусуются...");
    EXPECT_EQ(text_at(38, 7, 21), "[0] - да ну их нафиг!");

    // Over every draw in year 7 the group spans exactly 2..18, even.
    std::set<std::int32_t> sizes;
    // The count of 9 gives draws 0 to 8. Since the draw is doubled after adding 1, each step adds
    // two punks and no odd size can come up.
    for (int drawn = 0; drawn < 9; ++drawn) {
        ListedDraws arrival{below(40, 1), below(9, drawn)};
        keys.type("1").type("x");
        run(
            [] {
                game.year = 7;
                punk_arrival_phase();
            },
            arrival);
        sizes.insert(game.punk_upkeep.value());
    }
    EXPECT_EQ(sizes, (std::set<std::int32_t>{2, 4, 6, 8, 10, 12, 14, 16, 18}));
}

TEST_F(PunkArrivalTest, TakingInRaisesTheMoodByHalfTurningAwayHalvesIt) {
    struct Case {
        char key;
        std::int32_t mood;
        std::int32_t mood_after;
    };
    // Both changes work on whole numbers, so the small moods show the rounding. Half of 1 is 0:
    // taking the group in leaves 1 at 1, while turning it away drops it to 0. A mood of 0 stays 0
    // either way.
    for (const Case c : {Case{'1', 100, 150}, Case{'1', 0, 0}, Case{'1', 1, 1}, Case{'0', 0, 0}, Case{'0', 1, 0},
                         Case{'0', 100, 50}}) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.mood);
        // The first Esc is no answer and is passed over at the choice. The last one closes the
        // notice without replacing the chosen key in `last_key`.
        keys.esc().type(std::string(1, c.key)).esc();
        // In year 40 the group is twice 1 plus 41 of 42.
        ListedDraws draws{below(40, 1), below(42, 41)};
        run(
            [&] {
                game.year = 40;
                game.punk_mood = c.mood;
                punk_arrival_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(game.punk_mood, c.mood_after);
        EXPECT_EQ(game.last_key, c.key);
        if (c.key == '1') {
            EXPECT_EQ(game.has_punks, 1);
            EXPECT_EQ(game.punk_upkeep, 84);
            EXPECT_EQ(text_at(45, 11, 29), "Ну, типа, они затусовались...");
        } else {
            EXPECT_EQ(game.has_punks, 0);
            // The 84 drawn before the answer must not be kept when the group is turned away.
            EXPECT_EQ(game.punk_upkeep, 0);
            EXPECT_EQ(text_at(45, 11, 35), "Ну, типа, они обиделись и отвалили.");
        }
    }
}

TEST_F(PunkArrivalTest, AGroupThatLeftCanBeFollowedByANewOneInTheSameTurn) {
    // The visit (1 of 28) draws 3 of 8, but a winter visit is always a
    // departure (1 + 0 of 5 bottles); then the arrival (1 of 40) of a group
    // of twice 1 plus 0 of 14.
    ListedDraws draws{below(28, 1), below(8, 3), below(5, 0), below(40, 1), below(14, 0)};
    // The first x closes the visit's notice, 1 takes the new group in, and the last x closes the
    // arrival's notice.
    keys.type("x").type("1").type("x");
    run(
        [] {
            game.year = 12;
            game.season = 1;
            game.has_punks = 1;
            game.punk_upkeep = 4;
            // The visit has to come first: it clears `has_punks` and frees the place for the group
            // that arrives next. The listed draws follow the same order.
            punk_visit_phase();
            punk_arrival_phase();
        },
        draws);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(screens_shown(), (std::vector<std::string>{"punk.asc", "punk.asc"}));
    EXPECT_EQ(game.has_punks, 1);
    // The old group's 4 would still be here after its departure, so 2 proves that the new group, 2
    // * (1 + 0), was stored.
    EXPECT_EQ(game.punk_upkeep, 2);
}

}  // namespace
}  // namespace kel::test
