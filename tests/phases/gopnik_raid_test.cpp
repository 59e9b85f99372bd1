#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/cp866.h"
#include "console/console.h"
#include "harness.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phase_guard_cases.h"
#include "phases/gopnik_raid.h"

namespace kel::test {
namespace {

// The draws that open a raid in year 11: the guard's 1 of 17, then the
// band (22 + its draw of 9) and the fee (2 + its draw of 3) t a head.
std::vector<Listed> raid_in_year_11(int band, int fee) { return {below(17, 1), below(9, band), below(3, fee)}; }
// In year 20 the guard draws 1 of 16 and the band is 40 + its draw of 90.
std::vector<Listed> raid_in_year_20(int band, int fee) { return {below(16, 1), below(90, band), below(3, fee)}; }

// The cells a UTF-8 text takes on the screen.
int cells(const std::string& utf8) {
    int n = 0;
    for (unsigned char b : utf8) n += (b & 0xC0) != 0x80;
    return n;
}

// The number written at a position, up to the first non-digit.
int number_at(int col, int row) {
    int v = 0;
    for (int c = col; c <= 80 && char_at(c, row) >= '0' && char_at(c, row) <= '9'; ++c)
        v = v * 10 + (char_at(c, row) - '0');
    return v;
}

class GopnikRaidTest : public PhaseTest {
protected:
    void play_raid(int year, int weed, int people, ListedDraws& draws) {
        const auto end = run(
            [=] {
                game.year = static_cast<std::uint8_t>(year);
                game.season = 1;
                game.weed = weed;
                game.people = people;
                game.last_key = 'q';
                gopnik_raid_phase();
            },
            draws);
        // A raid never ends the program, whatever is typed, and its waits
        // and its line input store no key.
        EXPECT_FALSE(end.has_value());
        EXPECT_EQ(game.last_key, 'q');
        // Exactly the draws listed, and no others.
        EXPECT_EQ(draws.left(), 0u);
    }
};

TEST_F(GopnikRaidTest, GuardTestsInOrder) {
    auto state = [](int year, int season, int revolution) {
        return [=] {
            game.year = static_cast<std::uint8_t>(year);
            game.season = static_cast<std::uint8_t>(season);
            game.revolution_won = static_cast<std::uint8_t>(revolution);
        };
    };
    std::vector<GuardCase> cases = {
        {"spring, no draw", state(50, 2, 0), {}, false, 0},
        {"year 10, no draw", state(10, 1, 0), {}, false, 0},
        {"year 11, draw not 1", state(11, 1, 0), {below(17, 0)}, false, 1},
        {"year 11, draw 16 of 17", state(11, 1, 0), {below(17, 16)}, false, 1},
        {"after the revolution, drawn first", state(11, 1, 1), {below(17, 1)}, false, 1},
        {"year 11, one in 17", state(11, 1, 0), {below(17, 1)}, true, 1},
        {"year 90, one in 2", state(90, 1, 0), {below(2, 1)}, true, 1},
        {"year 105, the count wraps to 65535", state(105, 1, 0), {below(65535, 1)}, true, 1},
        {"year 255, one in 65505", state(255, 1, 0), {below(65505, 1)}, true, 1},
    };
    // From year 91 the count is 1, from 96 to 104 it is 0: the draw can
    // only give 0, so no raid at all.
    for (int year = 91; year <= 104; ++year)
        cases.push_back(
            {"year " + std::to_string(year) + " never", state(year, 1, 0), {below(year <= 95 ? 1 : 0, 0)}, false, 1});
    check_guards(gopnik_raid_phase, "gopnik.asc", "0\r ", cases);
}

TEST_F(GopnikRaidTest, YearElevenBandAndFee) {
    // Every band of 22 to 30 and every fee of 2 to 4 t; hiring nobody, the
    // raid ends with the losses drawn from 30 t (3) and 20 people (1).
    for (int band = 0; band < 9; ++band) {
        const int fee = band % 3;
        SCOPED_TRACE(band);
        ListedDraws draws(raid_in_year_11(band, fee));
        draws.then({below(3, 0), below(1, 0)});
        fresh_keys().type("0\r ");
        play_raid(11, 30, 20, draws);
        EXPECT_EQ(text_at(62, 1, 17), "! Набег гопников.");
        EXPECT_EQ(text_at(58, 2, 14), "Отряд врага - ");
        const int enemy = number_at(72, 2);
        EXPECT_EQ(enemy, 22 + band);
        EXPECT_EQ(text_at(72 + static_cast<int>(std::to_string(enemy).size()), 2, 4), "чел.");
        EXPECT_EQ(text_at(61, 7, 13), "Мы имеем 30т.");
        EXPECT_EQ(number_at(61, 6), 2 + fee);
        EXPECT_EQ(text_at(62, 6, 17), "т. гашиша на чел.");
    }
    EXPECT_EQ(text_at(63, 3, 18), "Можно нанять людей");
    EXPECT_EQ(text_at(66, 4, 11), "для защиты.");
    EXPECT_EQ(text_at(61, 5, 16), "* Наемники хотят");
    EXPECT_EQ(text_at(61, 8, 20), "Сколько чел. нанять?");
}

struct AcceptedCase {
    const char* typed;
    int hired;
    int echo_col, echo_row;
    const char* echo;
    std::vector<Listed> battle_and_after;  // the draws after the band and the fee
    bool won;
    int weed, people;  // after the raid
};

TEST_F(GopnikRaidTest, CountIsTheFirstWordOfTheFirstNonBlankLine) {
    // A band of 22 (draw 0) and a fee of 4 t (draw 2); 30 t and 20 people.
    // Each side of the battle loses a man on a draw of 2: 1 kills an enemy.
    const auto enemies_fall = times(22, below(2, 1));
    auto with = [](std::vector<Listed> a, const std::vector<Listed>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<AcceptedCase> cases = {
        // Nobody hired: the losses are 2 of 3 (20 t) and 0 of 1.
        {"0\r", 0, 61, 9, "0", {below(3, 2), below(1, 0)}, false, 10, 20},
        // 7 men for 28 t, all killed: 2 t left, losses drawn from 1 and 1.
        {"7\r", 7, 61, 9, "7", with(times(7, below(2, 0)), {below(1, 0), below(1, 0)}), false, 2, 20},
        // 7 men who win: the loot is 10 + 5 of 70.
        {"  7 и все остальное\r", 7, 61, 9, "  7 и все остальное", with(enemies_fall, {below(70, 5)}), true, 17, 20},
        // 3 men (12 t) kill one enemy and die: losses 1 of 2 (10 t), 0 of 1.
        {"+3\r", 3, 61, 9, "+3", with({below(2, 1)}, with(times(3, below(2, 0)), {below(2, 1), below(1, 0)})), false, 8,
         20},
        // -3 men pay -12 t: 42 t, no battle, losses 3 of 4 (30 t).
        {"-3\r", -3, 61, 9, "-3", {below(4, 3), below(1, 0)}, false, 12, 20},
        {"\r\r5\r", 5, 1, 11, "5", with(enemies_fall, {below(50, 49)}), true, 69, 20},
        {"   \r6\r", 6, 1, 10, "6", with(times(6, below(2, 0)), {below(1, 0), below(1, 0)}), false, 6, 20},
        {"9\b7\r", 7, 61, 9, "7 ", with(enemies_fall, {below(70, 0)}), true, 12, 20},
        {"12\x1b"
         "5\r",
         5, 61, 9, "5  ", with(times(5, below(2, 0)), {below(1, 0), below(1, 0)}), false, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ListedDraws draws(raid_in_year_11(0, 2));
        draws.then(c.battle_and_after);
        fresh_keys().type_utf8(c.typed).type(" ");
        play_raid(11, 30, 20, draws);
        EXPECT_EQ(screens_shown().size(), 1u);
        EXPECT_EQ(text_at(c.echo_col, c.echo_row, cells(c.echo)), c.echo);
        if (c.won)
            EXPECT_EQ(text_at(61, 12, 18), "! Враг был разбит!");
        else
            EXPECT_EQ(text_at(61, 12, 20), "Ваш отряд уничтожен!");
        EXPECT_EQ(game.weed, c.weed);
        EXPECT_EQ(game.people, c.people);
    }
}

struct RefusedCase {
    const char* typed;
    const char* first;
    const char* second;
};

TEST_F(GopnikRaidTest, RefusedCountsShowTheHiringScreenAgain) {
    // A band of 25 (draw 3) and a fee of 4 t (draw 2).
    const char* poor[] = {"! Не хватит травы,", "чтобы расплатиться!"};
    const char* nan[] = {"! Это не число,", "введите цифрами!"};
    const RefusedCase cases[] = {
        {"8", poor[0], poor[1]},
        {"500000000", poor[0], poor[1]},
        {"abc", nan[0], nan[1]},
        {"12x", nan[0], nan[1]},
        {"x12", nan[0], nan[1]},
        {"-", nan[0], nan[1]},
        {"+", nan[0], nan[1]},
        {"1.5", nan[0], nan[1]},
        {"--3", nan[0], nan[1]},
        {"пять", nan[0], nan[1]},
        {"2147483648", nan[0], nan[1]},
        {"-2147483649", nan[0], nan[1]},
        {"99999999999999999999", nan[0], nan[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The screen while the refusal waits for its key: the raid has
        // drawn its guard, band and fee, and nothing more.
        ListedDraws opening(raid_in_year_11(3, 2));
        fresh_keys().type_utf8(c.typed).enter();
        play_until_waiting(
            [] {
                game.year = 11;
                game.weed = 30;
                gopnik_raid_phase();
            },
            opening);
        EXPECT_EQ(opening.left(), 0u);
        EXPECT_EQ(text_at(61, 10, cells(c.first)), c.first);
        EXPECT_EQ(text_at(61, 11, cells(c.second)), c.second);
        EXPECT_EQ(text_at(61, 9, cells(c.typed)), c.typed);
        EXPECT_EQ(screens_shown(), std::vector<std::string>{"gopnik.asc"});

        // After a key the same band and fee are offered again; the refusal
        // made no draw, so the rest of the raid is that of hiring nobody:
        // losses of 1 of 3 (10 t) and 0 of 1.
        ListedDraws draws(raid_in_year_11(3, 2));
        draws.then({below(3, 1), below(1, 0)});
        fresh_keys().type_utf8(c.typed).enter().type(" 0\r ");
        play_raid(11, 30, 20, draws);
        EXPECT_EQ(screens_shown().size(), 2u);
        EXPECT_EQ(number_at(72, 2), 25);
        EXPECT_EQ(text_at(61, 6, 2), "4т");
        EXPECT_EQ(game.weed, 20);
    }
}

TEST_F(GopnikRaidTest, ThirtyTonnesAtFourAHeadBuySevenNotEight) {
    // A fee of 4 t (draw 2). Seven men lose to the band: the losses are then
    // drawn from counts of 1.
    ListedDraws draws(raid_in_year_11(0, 2));
    draws.then(times(7, below(2, 0))).then({below(1, 0), below(1, 0)});
    fresh_keys().type("8\r").type(" ").type("7\r").type(" ");
    play_raid(11, 30, 20, draws);
    EXPECT_EQ(screens_shown().size(), 2u);
    EXPECT_EQ(text_at(61, 7, 13), "Мы имеем 30т.");
    EXPECT_EQ(text_at(61, 12, 20), "Ваш отряд уничтожен!");
    EXPECT_EQ(text_at(55, 22, 19), "* Враги разграбили ");
    EXPECT_EQ(text_at(57, 23, 9), "0т. травы");
    EXPECT_EQ(text_at(55, 24, 16), "и замочили 0чел.");
    EXPECT_EQ(game.weed, 2);
    EXPECT_EQ(game.people, 20);
}

TEST_F(GopnikRaidTest, FiveSurvivorsBringTenToFiftyNineTonnes) {
    // 31 men at 2 t (fee draw 0) against 22: 26 of ours fall, then all 22
    // enemies; the 5 survivors' loot is 10 plus a draw of 50.
    for (int loot : {10, 59}) {
        SCOPED_TRACE(loot);
        ListedDraws draws(raid_in_year_11(0, 0));
        draws.then(times(26, below(2, 0))).then(times(22, below(2, 1))).then({below(50, loot - 10)});
        fresh_keys().type("31\r ");
        play_raid(11, 1000, 20, draws);
        EXPECT_EQ(text_at(61, 12, 18), "! Враг был разбит!");
        EXPECT_EQ(text_at(61, 13, 14), "* Вы отобрали ");
        EXPECT_EQ(text_at(61, 14, 10), std::to_string(loot) + "т. травы");
        EXPECT_EQ(game.weed, 1000 - 2 * 31 + loot);
        EXPECT_EQ(game.people, 20);
    }
}

TEST_F(GopnikRaidTest, LootIsASixteenBitSumOnASixteenBitCount) {
    struct Case {
        const char* name;
        int hired;
        std::vector<Listed> battle_and_loot;
        int loot;
    };
    const Case cases[] = {
        // 6600 survivors: the count 66000 wraps to 464, so the loot is at
        // most (66000 - 65536) + 9.
        {"count wraps", 6600,
         [] {
             auto d = times(22, below(2, 1));
             d.push_back(below(464, 463));
             return d;
         }(),
         473},
        // 6553 survivors give a count of 65530, and a draw of 65526 or more
        // wraps the sum below 10: 65529 + 10 is 3.
        {"sum wraps", 6579,
         [] {
             auto d = times(26, below(2, 0));
             auto fall = times(22, below(2, 1));
             d.insert(d.end(), fall.begin(), fall.end());
             d.push_back(below(65530, 65529));
             return d;
         }(),
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fee of 2 t (draw 0).
        ListedDraws draws(raid_in_year_11(0, 0));
        draws.then(c.battle_and_loot);
        fresh_keys().type(std::to_string(c.hired) + "\r ");
        play_raid(11, 30000, 20, draws);
        EXPECT_EQ(text_at(61, 12, 18), "! Враг был разбит!");
        EXPECT_EQ(number_at(61, 14), c.loot);
        EXPECT_EQ(game.weed, 30000 - 2 * c.hired + c.loot);
    }
}

TEST_F(GopnikRaidTest, DefeatLosses) {
    struct Case {
        const char* name;
        int weed, people;
        std::vector<Listed> losses;  // weed first, from weed / 12 + 1, then people from people / 12
        int weed_after, people_after;
        int lost_weed, lost_people;
        const char* stock_shown;
    };
    const Case cases[] = {
        {"0 t and 11 people lose nothing", 0, 11, {below(1, 0), below(0, 0)}, 0, 11, 0, 0, "Мы имеем 0т."},
        // The start of the pass normalises the stocks before they are shown.
        {"an empty crowd is normalised first", -5, 0, {below(1, 0), below(0, 0)}, 0, 1, 0, 0, "Мы имеем 0т."},
        {"the largest losses", 131, 35, {below(11, 10), below(2, 1)}, 31, 30, 100, 5, "Мы имеем 131т."},
        // Both products are taken modulo 65536: 7000 * 10 and 14000 * 5 are
        // 70000, shown and taken as 4464.
        {"16-bit products",
         120000,
         240000,
         {below(10001, 7000), below(20000, 14000)},
         120000 - 4464,
         240000 - 4464,
         4464,
         4464,
         "Мы имеем 120000т."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListedDraws draws(raid_in_year_20(0, 0));
        draws.then(c.losses);
        fresh_keys().type("0\r ");
        play_raid(20, c.weed, c.people, draws);
        EXPECT_EQ(text_at(61, 7, cells(c.stock_shown)), c.stock_shown);
        EXPECT_EQ(text_at(61, 12, 20), "Ваш отряд уничтожен!");
        EXPECT_EQ(number_at(57, 23), c.lost_weed);
        EXPECT_EQ(number_at(66, 24), c.lost_people);
        EXPECT_EQ(game.weed, c.weed_after);
        EXPECT_EQ(game.people, c.people_after);
    }
}

TEST_F(GopnikRaidTest, TheStatusIsRecomputedOnceMoreAfterTheRaid) {
    // 57 people make a settlement; a defeat that kills 5 leaves a village.
    struct Case {
        const char* name;
        int people_draw;  // of 57 / 12 = 4
        const char* status;
        const char* prev_status;
    };
    const Case cases[] = {
        {"the title falls with the losses", 1, "Деревня    ", "Поселок    "},
        {"nobody killed", 0, "Поселок    ", "Поселок    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListedDraws draws(raid_in_year_11(0, 0));
        draws.then({below(3, 0), below(4, c.people_draw)});
        fresh_keys().type("0\r ");
        play_raid(11, 30, 57, draws);
        EXPECT_EQ(game.people, 57 - 5 * c.people_draw);
        EXPECT_EQ(cp866_to_utf8(game.status), c.status);
        EXPECT_EQ(cp866_to_utf8(game.prev_status), c.prev_status);
    }
}

}  // namespace
}  // namespace kel::test

namespace kel::test {
namespace {

// The fee is a 32-bit product: 2^30 men at 4 t a head cost 2^32 t, which
// wraps to nothing, so the count is affordable and the stock keeps its 30 t.
// They beat the band of 22, and the loot's count 2^30 * 10 wraps to 0: 10 t.
TEST_F(GopnikRaidTest, APaymentBeyondThirtyTwoBitsWraps) {
    ListedDraws draws(raid_in_year_11(0, 2));
    draws.then(times(22, below(2, 1))).then({below(0, 0)});
    fresh_keys().type("1073741824\r").type(" ");
    play_raid(11, 30, 20, draws);
    EXPECT_EQ(screens_shown().size(), 1u) << screen_dump();
    EXPECT_EQ(text_at(61, 12, 18), "! Враг был разбит!");
    EXPECT_EQ(number_at(61, 14), 10);
    EXPECT_EQ(game.weed, 40);
}

}  // namespace
}  // namespace kel::test
