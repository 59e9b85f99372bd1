/*
 * Plays the revolution phase with typed keys and chosen seeds, then compares the game's fields and
 * screen text with the expected outcome. A test first queues keys, then picks a seed whose opening
 * draws bring the offer, and only then starts the run, since the phase reads its answer while
 * running. Two of the tests walk through many seeds instead and collect the results in a set,
 * which shows both that no value falls outside the range and that none inside it is missed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "incident_seeds.h"
#include "model/random.h"
#include "phases/revolution.h"

namespace kel::test {
namespace {

class RevolutionTest : public GameTest {
protected:
    // The offer comes, and the uprising's draw r gives the value asked.
    static std::uint32_t seed_with_r(std::int32_t r) {
        // The draws must be made in the phase's order: first the one of 18, where 1 brings the
        // offer, then the one of 100. Because && stops at a false left side, the second draw is
        // made only when the offer came.
        return seed_where([=] { return random_below(18) == 1 && random_below(100) == r; });
    }
    // The fixed values are the baselines for later checks: relations 21 becomes 38 on a win and 33
    // on a defeat, and trophies are counted from 5 bottles.
    void play(std::int32_t people, std::int32_t nb_people, std::uint32_t seed) {
        run([&] {
            game.year = 28;
            game.relations = 21;
            game.people = people;
            game.nb_people = nb_people;
            game.bottles = 5;
            game.has_protection = 1;
            revolution_phase();
        }, seed);
    }
};

TEST_F(RevolutionTest, TheForecastIsTheTwentiethOfBothSidesAndNeverAbove100) {
    struct Case {
        std::int32_t people, nb_people;
        std::string shown;
    };
    // The forecast is the sum divided by 20, rounded down: 1999 gives 99, 2000 and 2019 give 100,
    // 19 gives 0. A result above 100 is shown as 99, so 2020 / 20 = 101 reads 99% and so does
    // 50001.
    const Case cases[] = {{1000, 1000, "100%"}, {1019, 1000, "100%"}, {1020, 1000, "99%"},
                          {1000, 999, "99%"},   {50000, 1, "99%"},    {10, 9, "0%"},
                          {10, 10, "1%"}};
    const auto seed = seed_where([] { return random_below(18) == 1; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.people + c.nb_people);
        // Declining ends the phase with the offer still on the screen, where it can be read.
        keys.type("0");
        play(c.people, c.nb_people, seed);
        EXPECT_EQ(row_text(10), std::string(57, ' ') + "Успех операции - " + c.shown);
        EXPECT_EQ(text_at(61, 11, 16), "[1]-Ура-а-а-а!!!");
        EXPECT_EQ(text_at(61, 12, 19), "[0]-да ну их нафиг!");
    }
}

TEST_F(RevolutionTest, SucceedsWhenTheDrawIsBelowTheForecast) {
    struct Case {
        std::int32_t together;
        std::int32_t r;
        bool won;
    };
    // 100 wins even on the highest draw, 99 loses on it; 0 loses on the
    // lowest draw, 1 wins on it.
    const Case cases[] = {{2000, 99, true}, {2019, 99, true}, {2020, 99, false}, {2020, 98, true},
                          {19, 0, false},   {20, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.together << " r " << c.r);
        // Emptied so that the comparison below sees this case's pictures alone.
        screens_shown().clear();
        // The ESC follows the answer, yet last_key must still hold the 1 at the end.
        keys.type("1").esc();
        // Splits the sum so that it comes to c.together; the 3 must be left unchanged by either
        // outcome.
        play(c.together - 3, 3, seed_with_r(c.r));
        EXPECT_EQ(screens_shown(), (std::vector<std::string>{"che.asc", "temp.asc"}));
        EXPECT_EQ(game.last_key, '1');
        EXPECT_EQ(game.nb_people, 3);
        if (c.won) {
            EXPECT_EQ(game.revolution_won, 1);
            EXPECT_EQ(game.has_protection, 0);
            EXPECT_EQ(game.relations, 38);
            EXPECT_EQ(game.people, c.together - 3);
            const std::int32_t trophies = (game.bottles - 5).value();
            EXPECT_GE(trophies, 6);
            EXPECT_LE(trophies, 20);
            EXPECT_EQ(row_text(5), std::string(19, ' ') + "Поздравляю, товарищи! Революция победила!");
            EXPECT_EQ(row_text(6), std::string(19, ' ') + "Менты и гопники навсегда изгнанны с наших земель!");
            EXPECT_EQ(row_text(8), std::string(19, ' ') + "(также, в качестве трофея, добыто " +
                                       std::to_string(trophies) + " бутылок водки)");
        } else {
            EXPECT_EQ(game.revolution_won, 0);
            EXPECT_EQ(game.has_protection, 1);
            EXPECT_EQ(game.relations, 33);
            EXPECT_EQ(game.bottles, 5);
            const std::int32_t lost = (c.together - 3 - game.people).value();
            EXPECT_GE(lost, 0);
            // Adding the loss back gives the crowd before the defeat. With 16 people the bound is
            // 16 / 3 * 2 = 10, so at most 9 are lost.
            EXPECT_LT(lost, (game.people + lost) / 3 * 2);
            EXPECT_EQ(row_text(5), std::string(19, ' ') + "Силы были не равны.");
            EXPECT_EQ(row_text(6), std::string(19, ' ') + "Менты и гопники одержали победу.");
            EXPECT_EQ(row_text(7), std::string(19, ' ') + "Наши потери - " + std::to_string(lost) + " чел.");
            EXPECT_EQ(row_text(8), std::string(19, ' ') + "(Потери алканавтов уточняются)");
        }
    }
}

TEST_F(RevolutionTest, ADefeatNeverTakesTheWholeCrowd) {
    // Fewer than 20 on both sides: the forecast is 0 and "1" always loses.
    // The loss is drawn below twice the third of the crowd (the third
    // rounded down first: 5 people lose at most 1, 8 at most 3).
    struct Case {
        std::int32_t people;
        std::set<std::int32_t> lost;
    };
    // For 1 or 2 people the third is 0, so nobody is lost; for 3 the bound is 1 * 2 = 2, which
    // leaves 0 or 1.
    const Case cases[] = {{1, {0}}, {2, {0}}, {3, {0, 1}}, {5, {0, 1}}, {8, {0, 1, 2, 3}}};
    for (const auto& c : cases) {
        std::set<std::int32_t> lost;
        int offers = 0;
        // Only seeds that bring the offer count towards the 60. The trial draw does not disturb
        // the game, because play is given the same seed again.
        for (std::uint32_t s = 1; offers < 60; ++s) {
            seed_random(s);
            if (random_below(18) != 1) continue;
            ++offers;
            keys.type("1").type("x");
            play(c.people, 0, s);
            ASSERT_EQ(game.revolution_won, 0);
            lost.insert((c.people - game.people).value());
        }
        // Comparing whole sets fails on a loss beyond the bound and also on a possible loss that
        // never came up.
        EXPECT_EQ(lost, c.lost) << c.people;
    }
}

TEST_F(RevolutionTest, TheTrophiesSpanSixToTwentyBottles) {
    // 2000 people on both sides: the forecast is 100 and every uprising wins.
    std::set<std::int32_t> trophies;
    int wins = 0;
    // 300 wins are spread over 15 possible values; the seeds run in a fixed order, so the outcome
    // repeats from run to run.
    for (std::uint32_t s = 1; wins < 300; ++s) {
        seed_random(s);
        if (random_below(18) != 1) continue;
        ++wins;
        keys.type("1").type("x");
        play(1000, 1000, s);
        ASSERT_EQ(game.revolution_won, 1);
        trophies.insert((game.bottles - 5).value());
    }
    std::set<std::int32_t> expected;
    for (std::int32_t t = 6; t <= 20; ++t) expected.insert(t);
    EXPECT_EQ(trophies, expected);
}

TEST_F(RevolutionTest, AnyKeyButOneDeclinesAndStays) {
    // A draw of 0 is below any forecast from 1 up, so an uprising started by mistake would win and
    // change the fields checked below.
    const auto seed = seed_with_r(0);
    for (const char key : {'\x1b', '0', '2'}) {
        SCOPED_TRACE(int(key));
        // Only the answer is typed: a further read would run the script dry.
        keys.type(std::string(1, key));
        std::uint32_t after = 0;
        run([&] {
            game.year = 28;
            game.relations = 21;
            game.people = 2000;
            revolution_phase();
            // Read inside the run, right after the phase, to catch the generator exactly as the
            // phase left it.
            after = random_seed();
        }, seed);
        EXPECT_EQ(game.last_key, key);
        // One draw, the one for the offer, is all that a declined offer may use.
        EXPECT_EQ(after, state_after(seed, 1)) << "no uprising drawn";
        EXPECT_EQ(game.revolution_won, 0);
        EXPECT_EQ(game.people, 2000);
        EXPECT_EQ(game.relations, 21);
        EXPECT_EQ(text_at(58, 2, 21), "Достали эти менты!...");
    }
}

}  // namespace
}  // namespace kel::test
