#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "economy/neighbours.h"
#include "harness.h"
#include "listed_draws.h"
#include "model/game_state.h"

namespace kel::test {
namespace {

// The yearly events of the neighbours (land lost, people arriving) come
// from two draws of random_below(10); a year whose two draws both miss
// (anything but 1) leaves only the income draw, so the rest of the rule can
// be checked.
std::vector<Listed> quiet_year(std::int32_t income_count, std::int32_t income) {
    return {below(10, 0), below(10, 9), below(income_count, income)};
}

class NeighboursTest : public GameTest {};

TEST_F(NeighboursTest, NewGameYearEndsBetween56And294BottlesInStepsOf7) {
    // Every income draw of 35, the bounds included.
    std::set<std::int32_t> seen;
    for (std::int32_t x = 0; x < 35; ++x) {
        ListedDraws draws(quiet_year(35, x));
        run([] { update_neighbours(); }, draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(game.nb_people, 35) << "income " << x;
        EXPECT_EQ(game.nb_land, 74) << "income " << x;
        EXPECT_EQ(game.nb_bottles, 56 + 7 * x) << "income " << x;
        seen.insert(game.nb_bottles.value());
    }
    EXPECT_EQ(seen.size(), 35u);
    EXPECT_EQ(*seen.begin(), 56);
    EXPECT_EQ(*seen.rbegin(), 294);
}

// Each case gives the figures after the fixed part of the year and the
// count that the income draw must be made from.
struct YearCase {
    const char* what;
    std::int32_t p, l, b;
    std::int32_t want_p, want_l, want_b_before_income;
    std::int32_t income_count;
};

TEST_F(NeighboursTest, BandsDebtsAndSixteenBitReductions) {
    const YearCase cases[] = {
        {"new game: q = 17", 35, 60, 200, 35, 74, 56, 35},
        {"people equal to land: q = 10 halves them", 40, 40, 100, 20, 46, 26, 20},
        {"more people than land are cut to the land first", 50, 40, 100, 20, 46, 26, 20},
        {"q = 11: an eighth dies out; crowded, the income comes from L - P", 80, 88, 500, 70, 88 + 430 / 12, 430 / 3,
         123 - 70},
        {"q = 15: still an eighth", 100, 150, 1000, 88, 150 + 912 / 12, 912 / 3, 88},
        {"q = 16: grow by a fortieth", 100, 160, 1000, 102, 160 + 910 / 12, 910 / 3, 102},
        {"q = 19: grow by a fortieth", 100, 190, 1000, 102, 190 + 910 / 12, 910 / 3, 102},
        {"q = 20: grow by a twentieth", 100, 200, 1000, 105, 200 + 903 / 12, 903 / 3, 105},
        {"q = 25: grow by a twentieth", 100, 250, 1000, 105, 250 + 903 / 12, 903 / 3, 105},
        {"q = 26 drinks one bottle each", 100, 260, 1000, 110, 260 + 900 / 12, 900 / 3, 110},
        {"q = 35 drinks one bottle each", 100, 350, 1000, 110, 350 + 900 / 12, 900 / 3, 110},
        {"q = 36 drinks two each", 100, 360, 1000, 120, 360 + 800 / 12, 800 / 3, 120},
        {"q = 50 drinks two each", 100, 500, 1000, 120, 500 + 800 / 12, 800 / 3, 120},
        {"q = 51 drinks three each", 100, 510, 1000, 133, 510 + 700 / 12, 700 / 3, 133},
        {"q = 9999 drinks three each", 10, 9999, 1000, 13, 9999 + 970 / 12, 970 / 3, 13},
        {"no land: P to 1, q = 0 halves it to 0", 5, 0, 30, 0, 2, 10, 0},
        {"negative land: q < 0 changes nothing", 5, -10, 30, -10, -8, 10, 65526},
        {"one person on 1000 ha: q = 10000 changes nothing", 1, 1000, 120, 1, 1010, 40, 1},
        {"one person on 6 555 ha: q = 65 550 reduces to 14", 1, 6555, 120, 1, 6564, 39, 1},
        {"ten people on 65 550 ha: q reduces to 14, they die out", 10, 65550, 0, 9, 65549, 0, 9},
        {"B = -13 after drinking sells 2 ha", 10, 30, -3, 11, 28, 0, 11},
        {"L - P = 70 000 draws from 4 464", 80000, 152000, 72000, 82000, 152000, 0, 4464},
    };
    for (const auto& c : cases) {
        // The lowest and the highest income the count allows.
        const std::uint32_t count = static_cast<std::uint16_t>(c.income_count);
        for (const std::int32_t x : {0, count > 1 ? static_cast<std::int32_t>(count) - 1 : 0}) {
            ListedDraws draws(quiet_year(c.income_count, x));
            run(
                [&] {
                    game.nb_people = c.p;
                    game.nb_land = c.l;
                    game.nb_bottles = c.b;
                    update_neighbours();
                },
                draws);
            EXPECT_EQ(draws.left(), 0u) << c.what;
            EXPECT_EQ(game.nb_people, c.want_p) << c.what;
            EXPECT_EQ(game.nb_land, c.want_l) << c.what;
            EXPECT_EQ(game.nb_bottles, c.want_b_before_income + x * 7 % 65536) << c.what << ", income " << x;
        }
    }
}

TEST_F(NeighboursTest, IncomeAddsSevenTimesTheDrawOnSixteenBits) {
    // 20 000 people on 20 000 000 ha: q = 10 000, so nothing is drunk and
    // the income is drawn from the people: a year that draws 10 000.
    ListedDraws draws(quiet_year(20000, 10000));
    run(
        [] {
            game.nb_people = 20000;
            game.nb_land = 20000000;
            game.nb_bottles = 0;
            update_neighbours();
        },
        draws);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(game.nb_people, 20000);
    EXPECT_EQ(game.nb_land, 20000000);
    EXPECT_EQ(game.nb_bottles, 4464);  // 70 000 mod 65 536
}

TEST_F(NeighboursTest, LandLossAndImmigrationDrawInOrder) {
    // Years in which both events happen in a new game (35 people on 74 ha
    // after the fixed part): the land lost is drawn from 74 / 2 right after
    // its test, the arrivals from 35 / 2, and the income after both, from
    // the figures they leave.
    struct Case {
        std::int32_t lost, arrived;
        std::int32_t income_count, income;  // L - P when crowded (2P > L), else P
        std::int32_t land, people, bottles;
    };
    const Case cases[] = {
        {0, 0, 35, 34, 74, 35, 56 + 34 * 7},
        {10, 5, 64 - 40, 23, 64, 40, 56 + 23 * 7},
        // 51 people on 38 ha: L - P is -13, counted as 65523.
        {36, 16, 38 - 51, 100, 38, 51, 56 + 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lost " << c.lost << ", arrived " << c.arrived);
        ListedDraws draws{below(10, 1), below(37, c.lost), below(10, 1), below(17, c.arrived),
                          below(c.income_count, c.income)};
        run([] { update_neighbours(); }, draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(game.nb_land, c.land);
        EXPECT_EQ(game.nb_people, c.people);
        EXPECT_EQ(game.nb_bottles, c.bottles);
    }
}

}  // namespace
}  // namespace kel::test
