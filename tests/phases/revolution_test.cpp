#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "listed_draws.h"
#include "phases/revolution.h"

namespace kel::test {
namespace {

class RevolutionTest : public GameTest {
protected:
    // The offer comes (1 of 18), and the uprising's draw r of 100.
    static ListedDraws uprising(std::int32_t r) { return ListedDraws{below(18, 1), below(100, r)}; }
    void play(std::int32_t people, std::int32_t nb_people, ListedDraws& draws) {
        run(
            [&] {
                game.year = 28;
                game.relations = 21;
                game.people = people;
                game.nb_people = nb_people;
                game.bottles = 5;
                game.has_protection = 1;
                revolution_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
    }
};

TEST_F(RevolutionTest, TheForecastIsTheTwentiethOfBothSidesAndNeverAbove100) {
    struct Case {
        std::int32_t people, nb_people;
        std::string shown;
    };
    const Case cases[] = {{1000, 1000, "100%"}, {1019, 1000, "100%"}, {1020, 1000, "99%"}, {1000, 999, "99%"},
                          {50000, 1, "99%"},    {10, 9, "0%"},        {10, 10, "1%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.people + c.nb_people);
        keys.type("0");
        ListedDraws offer{below(18, 1)};
        play(c.people, c.nb_people, offer);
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
        Listed after;  // the trophies (6 + a draw of 15) or the loss (a draw of two thirds)
        std::int32_t trophies_or_lost;
    };
    // 100 wins even on the highest draw, 99 loses on it; 0 loses on the
    // lowest draw, 1 wins on it. A loss is drawn below twice the third of
    // our people: 2017 lose at most 1343, 16 at most 9.
    const Case cases[] = {{2000, 99, true, below(15, 0), 6},
                          {2019, 99, true, below(15, 14), 20},
                          {2020, 99, false, below(1344, 1343), 1343},
                          {2020, 98, true, below(15, 7), 13},
                          {19, 0, false, below(10, 0), 0},
                          {20, 0, true, below(15, 3), 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.together << " r " << c.r);
        screens_shown().clear();
        keys.type("1").esc();
        auto draws = uprising(c.r);
        draws.then({c.after});
        play(c.together - 3, 3, draws);
        EXPECT_EQ(screens_shown(), (std::vector<std::string>{"che.asc", "temp.asc"}));
        EXPECT_EQ(game.last_key, '1');
        EXPECT_EQ(game.nb_people, 3);
        if (c.won) {
            EXPECT_EQ(game.revolution_won, 1);
            EXPECT_EQ(game.has_protection, 0);
            EXPECT_EQ(game.relations, 38);
            EXPECT_EQ(game.people, c.together - 3);
            const std::int32_t trophies = (game.bottles - 5).value();
            EXPECT_EQ(trophies, c.trophies_or_lost);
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
            EXPECT_EQ(lost, c.trophies_or_lost);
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
    // Every draw of the loss's count is tried, with the uprising's best draw.
    struct Case {
        std::int32_t people, count;
        std::set<std::int32_t> lost;
    };
    const Case cases[] = {{1, 0, {0}}, {2, 0, {0}}, {3, 2, {0, 1}}, {5, 2, {0, 1}}, {8, 4, {0, 1, 2, 3}}};
    for (const auto& c : cases) {
        std::set<std::int32_t> lost;
        for (int drawn = 0; drawn < std::max(c.count, 1); ++drawn) {
            auto draws = uprising(0);
            draws.then({below(c.count, drawn)});
            keys.type("1").type("x");
            play(c.people, 0, draws);
            ASSERT_EQ(game.revolution_won, 0);
            lost.insert(c.people - game.people.value());
        }
        EXPECT_EQ(lost, c.lost) << c.people;
    }
}

TEST_F(RevolutionTest, TheTrophiesSpanSixToTwentyBottles) {
    // 2000 people on both sides: the forecast is 100 and every uprising wins.
    // Even the highest draw of the uprising wins; then every draw of 15.
    std::set<std::int32_t> trophies;
    for (int drawn = 0; drawn < 15; ++drawn) {
        auto draws = uprising(99);
        draws.then({below(15, drawn)});
        keys.type("1").type("x");
        play(1000, 1000, draws);
        ASSERT_EQ(game.revolution_won, 1);
        trophies.insert((game.bottles - 5).value());
    }
    std::set<std::int32_t> expected;
    for (std::int32_t t = 6; t <= 20; ++t) expected.insert(t);
    EXPECT_EQ(trophies, expected);
}

TEST_F(RevolutionTest, AnyKeyButOneDeclinesAndStays) {
    for (const char key : {'\x1b', '0', '2'}) {
        SCOPED_TRACE(int(key));
        // Only the answer is typed: a further read would run the script dry.
        keys.type(std::string(1, key));
        // Only the offer is listed: an uprising's draw would run the list dry.
        ListedDraws draws{below(18, 1)};
        run(
            [&] {
                game.year = 28;
                game.relations = 21;
                game.people = 2000;
                revolution_phase();
            },
            draws);
        EXPECT_EQ(game.last_key, key);
        EXPECT_EQ(draws.made(), 1u) << "no uprising drawn";
        EXPECT_EQ(game.revolution_won, 0);
        EXPECT_EQ(game.people, 2000);
        EXPECT_EQ(game.relations, 21);
        EXPECT_EQ(text_at(58, 2, 21), "Достали эти менты!...");
    }
}

}  // namespace
}  // namespace kel::test
