/*
 * Checks random incidents by replaying their dice. The tests look for seeds whose first draw
 * brings the incident; where an exact amount matters they reseed, make the same draws in the same
 * order as the phase, and so know the number it must come to. Scripted keys are queued first, the
 * phase then plays inside run() with that seed, and the shared game state and page are compared
 * afterwards. A draw added, dropped or moved in a phase shifts the later ones, so the replays here
 * must change with it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "incident_seeds.h"
#include "model/random.h"
#include "phases/thieves_punks.h"

namespace kel::test {
namespace {

class ThievesTest : public GameTest {
protected:
    // Thieves come with the seed's first draw; `then` names the next one.
    std::uint32_t seed_then(const std::function<bool()>& then = [] { return true; }) {
        // The && keeps the order of draws: `then` draws only once the first draw has come out as
        // 1, so it sees the numbers the phase gets next.
        return seed_where([&] { return random_below(25) == 1 && then(); });
    }
};

TEST_F(ThievesTest, LettingThemHaveItTakesAPartOfTheStoreBeforeTheChange) {
    struct Case {
        std::int32_t weed;
        std::int32_t relations;
        std::int32_t relations_after;
    };
    // The expected relations fit a gain of a ninth, rounded down: 100 + 11 = 111, 50 + 5 = 55 and
    // 9 + 1 = 10, while 8 / 9 is 0 and leaves 8 as it was.
    for (const Case c : {Case{0, 100, 111}, Case{39, 8, 8}, Case{40, 9, 10}, Case{4000, 50, 55}}) {
        SCOPED_TRACE(c.weed);
        const auto seed = seed_then();
        seed_random(seed);
        // Spends the draw that brings the thieves, so that the next one is the draw for the
        // amount.
        random_below(25);
        // From 1 to weed / 20 is taken: 4000 gives 1 to 200, 40 gives 1 or 2. For 39 the bound is
        // 1 and for 0 it is 0; the draw is then 0 and exactly 1 goes, so an empty store ends at
        // -1.
        const std::int32_t taken = random_below(c.weed / 20) + 1;
        if (c.weed < 40) {
            EXPECT_EQ(taken, 1);
        }
        // Esc and other keys are ignored at the choice; the last notice key
        // is not stored.
        keys.esc().type("7").type("1").esc();
        run([&] {
            game.year = 6;
            game.weed = c.weed;
            game.relations = c.relations;
            game.bottles = 3;
            thieves_phase();
        }, seed);
        EXPECT_EQ(game.weed, c.weed - taken);
        EXPECT_EQ(game.relations, c.relations_after);
        EXPECT_EQ(game.bottles, 7);
        EXPECT_EQ(game.last_key, '1');
        EXPECT_EQ(keys.keys_left(), 0u);
        EXPECT_EQ(text_at(50, 12, 27), "Бдительные граждане поймали");
        EXPECT_EQ(text_at(49, 19, 20), "навешать 3,14здюлей!");
        EXPECT_EQ(row_text(22), std::string(37, ' ') + "Этот щедрый жест был был с благодарностью");
        EXPECT_EQ(text_at(38, 23, 41), "встречен вашими соседями. И в знак дружбы");
        EXPECT_EQ(text_at(38, 24, 37), "они прислали нам четыре пузыря водки.");
        EXPECT_EQ(row_text(25), "");
    }
}

TEST_F(ThievesTest, TakingItBackGainsTwoToFourBottlesAndWritesDownToTheLastRow) {
    const auto seed = seed_then();
    seed_random(seed);
    random_below(25);
    // The bottles do not depend on the store: a draw of 0 to 2, plus 2. The total after the run
    // equals this number, so the run has to start without bottles.
    const std::int32_t bottles = random_below(3) + 2;
    keys.type("0").type("z");
    run([] {
        game.year = 29;
        game.season = 3;
        game.weed = 500;
        game.relations = 100;
        thieves_phase();
    }, seed);
    EXPECT_EQ(game.bottles, bottles);
    EXPECT_EQ(game.weed, 500);
    EXPECT_EQ(game.relations, 90);
    EXPECT_EQ(game.last_key, '0');
    EXPECT_EQ(row_text(22), std::string(38, ' ') + "У синяков отобрали " + std::to_string(bottles) + " бутылки водки и");
    EXPECT_EQ(text_at(39, 23, 41), "пинками депортировали с нашей территории.");
    EXPECT_EQ(text_at(39, 24, 42), "Эта акция подорвала политические отношения");
    // This answer fills four rows, 22 to 25. A line feed after the last one would push the page
    // up, which is why row 1 is looked at too.
    EXPECT_EQ(row_text(25), std::string(38, ' ') + "с соседями, зато ганджубас остался цел.");
    EXPECT_EQ(row_text(1), "") << "the page must not scroll";
}

TEST_F(ThievesTest, TheBottlesTakenSpanTwoToFour) {
    std::set<std::int32_t> seen;
    // Stops as soon as 2, 3 and 4 have all been seen; the limit on seeds ends the search if one of
    // them never comes.
    for (std::uint32_t seed = 1; seen.size() < 3 && seed < 20000; ++seed) {
        seed_random(seed);
        // Skipped before the keys are queued, so a seed without thieves leaves no unread keys
        // behind for the next run.
        if (random_below(25) != 1) continue;
        keys.type("0").type("z");
        run([] { game.year = 10; thieves_phase(); }, seed);
        ASSERT_GE(game.bottles, 2);
        ASSERT_LE(game.bottles, 4);
        seen.insert(game.bottles.value());
    }
    EXPECT_EQ(seen.size(), 3u);
}

class PunkVisitTest : public GameTest {};

TEST_F(PunkVisitTest, SummerSmokesTheSowingUnlessTheDrawIsZero) {
    struct Case {
        int season;
        bool zero_draw;
        bool smoked;
    };
    // Only season 3 with a draw other than 0 smokes the sowing; in the other seasons the punks
    // leave whatever the draw was.
    for (const Case c : {Case{3, false, true}, Case{3, true, false}, Case{1, false, false},
                         Case{2, false, false}, Case{4, false, false}, Case{4, true, false}}) {
        SCOPED_TRACE(testing::Message() << "season " << c.season << " zero " << c.zero_draw);
        // Comparing the two bools lets one predicate serve both kinds of case: with zero_draw
        // false it accepts a second draw of 1 to 7.
        const auto seed =
            seed_where([&] { return random_below(28) == 1 && (random_below(8) == 0) == c.zero_draw; });
        seed_random(seed);
        random_below(28);
        // Spent in every season, although it decides something only in season 3; the amount comes
        // from the draw after it.
        random_below(8);
        // Two different ranges follow: 3 to 15 tonnes when they smoke, 1 to 5 bottles when they
        // go.
        const std::int32_t n = c.smoked ? random_below(13) + 3 : random_below(5) + 1;
        keys.esc();
        // The list of pictures grows from run to run, so it is emptied to compare one visit at a
        // time.
        screens_shown().clear();
        run([&] {
            game.season = static_cast<std::uint8_t>(c.season);
            game.has_punks = 1;
            game.punk_upkeep = 14;
            game.sown = 0;
            game.bottles = 10;
            game.last_key = 'q';
            punk_visit_phase();
        }, seed);
        EXPECT_EQ(screens_shown(), std::vector<std::string>{"punk.asc"});
        EXPECT_EQ(game.last_key, 'q');
        EXPECT_EQ(game.punk_upkeep, 14);
        if (c.smoked) {
            // Nothing was sown, so the loss is not held at zero: the sowing goes down to -n.
            EXPECT_EQ(game.sown, -n);
            EXPECT_EQ(game.bottles, 11);
            EXPECT_EQ(game.has_punks, 1);
            EXPECT_EQ(row_text(6), std::string(34, ' ') + "Панки случайно скурили " + std::to_string(n) + "т. посевов");
            EXPECT_EQ(text_at(35, 7, 37), "Но они извиняются и дарят нам пузырь.");
            EXPECT_GE(n, 3);
            EXPECT_LE(n, 15);
        } else {
            EXPECT_EQ(game.sown, 0);
            EXPECT_EQ(game.bottles, 10 + n);
            EXPECT_EQ(game.has_punks, 0);
            EXPECT_EQ(text_at(40, 6, 21), "Панки решили свалить.");
            EXPECT_EQ(row_text(8), std::string(39, ' ') + "Они где-то надыбали " + std::to_string(n) + " бут. водки");
            EXPECT_EQ(text_at(40, 9, 29), "и оставляют нам ее в подарок.");
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 5);
        }
    }
}

class PunkArrivalTest : public GameTest {};

TEST_F(PunkArrivalTest, TheGroupIsEvenAndAtMostTwiceTheYearPlusTwo) {
    const auto seed = seed_where([] { return random_below(40) == 1; });
    seed_random(seed);
    random_below(40);
    // Year 7 gives 7 + 2 = 9 possible draws, 0 to 8; adding 1 and doubling makes the sizes 2, 4
    // and so on up to 18.
    const std::int32_t group = (random_below(9) + 1) * 2;
    keys.type("1").type("x");
    run([] {
        game.year = 7;
        punk_arrival_phase();
    }, seed);
    EXPECT_EQ(game.punk_upkeep, group);
    EXPECT_EQ(row_text(3), std::string(34, ' ') + "Приезжие панки (" + std::to_string(group) + "чел.) попросили");
    EXPECT_EQ(text_at(35, 4, 25), "немного тут потусоваться.");
    EXPECT_EQ(text_at(38, 6, 25), "[1] - пусть потусуются...");
    EXPECT_EQ(text_at(38, 7, 21), "[0] - да ну их нафиг!");

    // Over many arrivals in year 7 the group spans exactly 2..18, even.
    std::set<std::int32_t> sizes;
    int arrivals = 0;
    // Goes on until 300 arrivals are found, enough for each of the nine sizes to turn up; the
    // seeds run in a fixed order, so the outcome repeats.
    for (std::uint32_t s = 1; arrivals < 300; ++s) {
        seed_random(s);
        if (random_below(40) != 1) continue;
        ++arrivals;
        keys.type("1").type("x");
        run([] { game.year = 7; punk_arrival_phase(); }, s);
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
    const auto seed = seed_where([] { return random_below(40) == 1; });
    // Halves are rounded down: taking them in turns 100 into 100 + 50 and leaves 1 at 1 + 0,
    // turning them away makes 1 into 0.
    for (const Case c : {Case{'1', 100, 150}, Case{'1', 0, 0}, Case{'1', 1, 1}, Case{'0', 0, 0},
                         Case{'0', 1, 0}, Case{'0', 100, 50}}) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.mood);
        keys.esc().type(std::string(1, c.key)).esc();
        run([&] {
            game.year = 40;
            game.punk_mood = c.mood;
            punk_arrival_phase();
        }, seed);
        EXPECT_EQ(game.punk_mood, c.mood_after);
        EXPECT_EQ(game.last_key, c.key);
        if (c.key == '1') {
            EXPECT_EQ(game.has_punks, 1);
            EXPECT_GE(game.punk_upkeep, 2);
            EXPECT_EQ(text_at(45, 11, 29), "Ну, типа, они затусовались...");
        } else {
            EXPECT_EQ(game.has_punks, 0);
            EXPECT_EQ(game.punk_upkeep, 0);
            EXPECT_EQ(text_at(45, 11, 35), "Ну, типа, они обиделись и отвалили.");
        }
    }
}

TEST_F(PunkArrivalTest, AGroupThatLeftCanBeFollowedByANewOneInTheSameTurn) {
    // Lists the draws of both phases in a row: the visit, its two follow-up draws, then the
    // arrival. Leaving out either of the middle two would test the wrong number for the arrival.
    const auto seed = seed_where([] {
        if (random_below(28) != 1) return false;
        random_below(8);  // a winter visit is always a departure
        random_below(5);
        return random_below(40) == 1;
    });
    // One key for the farewell notice, then the answer and the closing notice of the arrival.
    keys.type("x").type("1").type("x");
    run([] {
        game.year = 12;
        game.season = 1;
        game.has_punks = 1;
        game.punk_upkeep = 4;
        // The visit has to run first: it clears has_punks, and the arrival sets it again.
        punk_visit_phase();
        punk_arrival_phase();
    }, seed);
    EXPECT_EQ(screens_shown(), (std::vector<std::string>{"punk.asc", "punk.asc"}));
    EXPECT_EQ(game.has_punks, 1);
}

}  // namespace
}  // namespace kel::test
