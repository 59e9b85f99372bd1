/*
 * Plays the raid phase in-process from a chosen year, stock, crowd, seed and key script, then
 * checks the screen and the resulting stocks. raid_draws repeats the phase's draws outside it,
 * raid_seed uses that to find a seed with a wanted outcome, and play_raid runs the phase from the
 * same seed. The generator is shared state, so replay and phase agree only while both make the
 * same draws with the same counts in the same order, the guard's draw first. Keys must be queued
 * before a raid is played.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/cp866.h"
#include "console/console.h"
#include "harness.h"
#include "incidents1_draws.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/gopnik_raid.h"

namespace kel::test {
namespace {

// The draws of a raid after its guard, in the order the raid makes them:
// the band, the fee, one per step of the battle, then the loot or the two
// losses (weed first). `weed` is the stock before the payment.
struct RaidDraws {
    int enemy = 0, price = 0, survivors = 0;
    // -1 means not drawn, since 0 is a possible loss. A victory fills only the loot, a defeat only
    // the two losses.
    int loot = -1, lost_weed = -1, lost_people = -1;
    // The raw draws, before they are multiplied and cut to 16 bits, so that a test can ask for a
    // product that wraps.
    int weed_draw = -1, people_draw = -1;
};

// The guard's draw must already have been made. `hired` has to be the count the player types,
// because it sets the length of the battle and the stock left after the payment.
RaidDraws raid_draws(int year, int weed, int people, int hired) {
    RaidDraws r;
    // In year 11 this is 0..8 plus 22, a band of 22 to 30; in year 20 it is 0..89 plus 40, a band
    // of 40 to 129.
    r.enemy = random_below((year - 10) * 9) + 2 * year;
    r.price = random_below(3) + 2;
    int h = hired, e = r.enemy;
    // Each step costs one draw and one man, from the band on a 1 and from the hired on a 0. With
    // nobody hired, or a negative count, no draw is made and the raid goes straight to the defeat
    // branch.
    while (h > 0 && e > 0) {
        if (random_below(2) == 1)
            --e;
        else
            --h;
    }
    r.survivors = h;
    if (h > 0) {
        r.loot = (random_below(h * 10) + 10) % 65536;
    } else {
        // The payment comes off before the count is formed: 30 t less 7 men at 4 t leaves 2, and 2
        // / 12 + 1 = 1, so the draw can only be 0. The + 1 keeps the count above zero when the
        // stock is empty.
        r.weed_draw = random_below((weed - r.price * hired) / 12 + 1);
        // There is no + 1 here, so fewer than 12 people give a count of 0, and 12 to 23 give a
        // count of 1; both lose nobody.
        r.people_draw = random_below(people / 12);
        r.lost_weed = r.weed_draw * 10 % 65536;
        r.lost_people = r.people_draw * 5 % 65536;
    }
    return r;
}

// The raid's chance count in a year.
int raid_count(int year) { return static_cast<std::int16_t>((100 - year) / 5); }

// A seed whose raid passes its guard in `year` and whose draws then satisfy
// `wanted`; the draws are replayed into `out`.
std::uint32_t raid_seed(int year, int weed, int people, int hired,
                        const std::function<bool(const RaidDraws&)>& wanted, RaidDraws& out,
                        std::uint32_t from = 1) {
    return seed_where(
        [&] {
            // The guard's draw comes first, as in the phase, and a seed that fails it is dropped
            // before `out` is touched. `out` is overwritten for each later candidate, so it ends
            // with the draws of the accepted seed.
            if (random_below(raid_count(year)) != 1) return false;
            out = raid_draws(year, weed, people, hired);
            return wanted(out);
        },
        from);
}

// The cells a UTF-8 text takes on the screen.
int cells(const std::string& utf8) {
    int n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so the 8 bytes of "пять" count as
    // 4 cells.
    for (unsigned char b : utf8) n += (b & 0xC0) != 0x80;
    return n;
}

// The number written at a position, up to the first non-digit.
int number_at(int col, int row) {
    int v = 0;
    // The column is tested before the cell is read, so the scan stops at the right edge. Where no
    // digit stands at the start the result is 0, the same as for a written zero, so the tests also
    // check the text nearby.
    for (int c = col; c <= 80 && char_at(c, row) >= '0' && char_at(c, row) <= '9'; ++c)
        v = v * 10 + (char_at(c, row) - '0');
    return v;
}

class GopnikRaidTest : public PhaseTest {
protected:
    // The arguments go into the game unchanged, even a negative stock or an empty crowd. The
    // script must hold every key the raid will wait for, the one after the result included.
    void play_raid(int year, int weed, int people, std::uint32_t seed) {
        const auto end = run(
            [=] {
                game.year = static_cast<std::uint8_t>(year);
                game.season = 1;
                game.weed = weed;
                game.people = people;
                // A marker that no script in these tests types, so a key stored by the raid would
                // show up as a change.
                game.last_key = 'q';
                gopnik_raid_phase();
            },
            seed);
        // A raid never ends the program, whatever is typed, and its waits
        // and its line input store no key.
        EXPECT_FALSE(end.has_value());
        EXPECT_EQ(game.last_key, 'q');
    }
};

TEST_F(GopnikRaidTest, GuardTestsInOrder) {
    // The returned lambda copies its values, because it is called after this one has returned.
    auto state = [](int year, int season, int revolution) {
        return [=] {
            game.year = static_cast<std::uint8_t>(year);
            game.season = static_cast<std::uint8_t>(season);
            game.revolution_won = static_cast<std::uint8_t>(revolution);
        };
    };
    // Each case gives a name, the state, the seed to look for, whether the raid runs and how many
    // draws the guard makes. The no-draw cases take seeds whose draw would have been 1, so only
    // the state can stop the raid. The counts follow (100 - year) / 5: 17 in year 11, 2 in year
    // 90, and -1 in year 105, which is 65535 in 16 bits.
    std::vector<GuardCase> cases = {
        {"spring, no draw", state(50, 2, 0), draw_is(10, 1), false, 0},
        {"year 10, no draw", state(10, 1, 0), draw_is(18, 1), false, 0},
        {"year 11, draw not 1", state(11, 1, 0), draw_is_not(17, 1), false, 1},
        {"after the revolution, drawn first", state(11, 1, 1), draw_is(17, 1), false, 1},
        {"year 11, one in 17", state(11, 1, 0), draw_is(17, 1), true, 1},
        {"year 90, one in 2", state(90, 1, 0), draw_is(2, 1), true, 1},
        {"year 105, the count wraps to 65535", state(105, 1, 0), draw_is(65535, 1), true, 1},
        {"year 255, one in 65505", state(255, 1, 0), draw_is(65505, 1), true, 1},
    };
    // From year 91 the count is 1, from 96 to 104 it is 0: no raid at all.
    for (int year = 91; year <= 104; ++year)
        for (std::uint32_t from : {1u, 1000u})
            cases.push_back({"year " + std::to_string(year) + " never", state(year, 1, 0),
                             any_seed_from(from), false, 1});
    check_guards(gopnik_raid_phase, "gopnik.asc", "0\r ", cases);
}

TEST_F(GopnikRaidTest, YearElevenBandAndFee) {
    std::set<int> enemies, prices;
    std::uint32_t seed = 0;
    for (int i = 0; i < 300; ++i) {
        // Starting after the previous find gives 300 different seeds, enough for the whole range
        // of bands and fees to be seen.
        seed = seed_where(draw_is(17, 1), seed + 1);
        fresh_keys().type("0\r ");
        play_raid(11, 30, 20, seed);
        EXPECT_EQ(text_at(62, 1, 17), "! Набег гопников.");
        EXPECT_EQ(text_at(58, 2, 14), "Отряд врага - ");
        const int enemy = number_at(72, 2);
        // The unit follows the number directly, so its column moves with the count of digits.
        EXPECT_EQ(text_at(72 + static_cast<int>(std::to_string(enemy).size()), 2, 4), "чел.");
        EXPECT_EQ(text_at(61, 7, 13), "Мы имеем 30т.");
        const int price = number_at(61, 6);
        EXPECT_EQ(text_at(62, 6, 17), "т. гашиша на чел.");
        enemies.insert(enemy);
        prices.insert(price);
    }
    EXPECT_EQ(*enemies.begin(), 22);
    EXPECT_EQ(*enemies.rbegin(), 30);
    // Nine different values between 22 and 30 mean that every size in the range came up.
    EXPECT_EQ(enemies.size(), 9u);
    EXPECT_EQ(prices, (std::set<int>{2, 3, 4}));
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
};

TEST_F(GopnikRaidTest, CountIsTheFirstWordOfTheFirstNonBlankLine) {
    RaidDraws price_only;
    // The band and the fee are drawn before the battle, so this seed gives a fee of 4 whatever
    // count is typed later. At that fee 30 t pay for at most 7 men.
    const auto seed = raid_seed(11, 30, 20, 0, [](const RaidDraws& r) { return r.price == 4; }, price_only);
    // A blank line moves the input to column 1 of the next row, hence the echoes at rows 10 and
    // 11. Backspace and Esc leave blank cells behind, which the trailing spaces check. The literal
    // after \x1b is split because the 5 would otherwise be read as part of the hex escape.
    const AcceptedCase cases[] = {
        {"0\r", 0, 61, 9, "0"},
        {"7\r", 7, 61, 9, "7"},
        {"  7 и все остальное\r", 7, 61, 9, "  7 и все остальное"},
        {"+3\r", 3, 61, 9, "+3"},
        {"-3\r", -3, 61, 9, "-3"},
        {"\r\r5\r", 5, 1, 11, "5"},
        {"   \r6\r", 6, 1, 10, "6"},
        {"9\b7\r", 7, 61, 9, "7 "},
        {"12\x1b" "5\r", 5, 61, 9, "5  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fresh_keys().type_utf8(c.typed).type(" ");
        play_raid(11, 30, 20, seed);
        EXPECT_EQ(screens_shown().size(), 1u);
        EXPECT_EQ(text_at(c.echo_col, c.echo_row, cells(c.echo)), c.echo);

        // Replays the raid with the count just typed, since the battle and everything after it
        // depend on that count.
        seed_random(seed);
        random_below(17);
        const auto r = raid_draws(11, 30, 20, c.hired);
        const std::uint32_t after = random_seed();
        // A negative count adds to the stock: -3 men at 4 t make it 42 t before the losses.
        int weed = 30 - 4 * c.hired;
        int people = 20;
        if (r.survivors > 0) {
            weed += r.loot;
            EXPECT_EQ(text_at(61, 12, 18), "! Враг был разбит!");
        } else {
            weed -= r.lost_weed;
            people -= r.lost_people;
            EXPECT_EQ(text_at(61, 12, 20), "Ваш отряд уничтожен!");
        }
        EXPECT_EQ(game.weed, weed);
        EXPECT_EQ(game.people, people);
        // Exactly the draws of the raid, in their order, and no others.
        EXPECT_EQ(random_seed(), after);
    }
}

struct RefusedCase {
    const char* typed;
    const char* first;
    const char* second;
};

TEST_F(GopnikRaidTest, RefusedCountsShowTheHiringScreenAgain) {
    RaidDraws r;
    const auto seed = raid_seed(11, 30, 20, 0, [](const RaidDraws& d) { return d.price == 4; }, r);
    const char* poor[] = {"! Не хватит травы,", "чтобы расплатиться!"};
    const char* nan[] = {"! Это не число,", "введите цифрами!"};
    // 8 men cost 32 t, over the 30 in stock, and 500000000 men cost 2000000000 t, which still fits
    // 32 bits. The numbers one past either end of the 32-bit range are refused as not being
    // numbers.
    const RefusedCase cases[] = {
        {"8", poor[0], poor[1]},           {"500000000", poor[0], poor[1]},
        {"abc", nan[0], nan[1]},           {"12x", nan[0], nan[1]},
        {"x12", nan[0], nan[1]},           {"-", nan[0], nan[1]},
        {"+", nan[0], nan[1]},             {"1.5", nan[0], nan[1]},
        {"--3", nan[0], nan[1]},           {"пять", nan[0], nan[1]},
        {"2147483648", nan[0], nan[1]},    {"-2147483649", nan[0], nan[1]},
        {"99999999999999999999", nan[0], nan[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The screen while the refusal waits for its key.
        fresh_keys().type_utf8(c.typed).enter();
        // The script ends with the Enter, so the run stops while the refusal is still on the
        // screen.
        play_until_waiting(
            [] {
                game.year = 11;
                game.weed = 30;
                gopnik_raid_phase();
            },
            seed);
        EXPECT_EQ(text_at(61, 10, cells(c.first)), c.first);
        EXPECT_EQ(text_at(61, 11, cells(c.second)), c.second);
        EXPECT_EQ(text_at(61, 9, cells(c.typed)), c.typed);
        EXPECT_EQ(screens_shown(), std::vector<std::string>{"gopnik.asc"});

        // After a key the same band and fee are offered again; the refusal
        // made no draw, so the rest of the raid is that of hiring nobody.
        fresh_keys().type_utf8(c.typed).enter().type(" 0\r ");
        play_raid(11, 30, 20, seed);
        EXPECT_EQ(screens_shown().size(), 2u);
        EXPECT_EQ(number_at(72, 2), r.enemy);
        EXPECT_EQ(text_at(61, 6, 2), "4т");
        EXPECT_EQ(game.weed, 30 - r.lost_weed);
        // The state has to be saved here, because the replay below reseeds the same generator.
        const std::uint32_t played = random_seed();
        seed_random(seed);
        random_below(17);
        raid_draws(11, 30, 20, 0);
        EXPECT_EQ(played, random_seed());
    }
}

TEST_F(GopnikRaidTest, ThirtyTonnesAtFourAHeadBuySevenNotEight) {
    RaidDraws r;
    // Seven men lose to the band: the losses are then drawn from counts of 1.
    const auto seed = raid_seed(11, 30, 20, 7,
                                [](const RaidDraws& d) { return d.price == 4 && d.survivors == 0; }, r);
    // The first space dismisses the refusal of 8 men, and the second answers the wait after the
    // battle.
    fresh_keys().type("8\r").type(" ").type("7\r").type(" ");
    play_raid(11, 30, 20, seed);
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
    for (int loot : {10, 59}) {
        SCOPED_TRACE(loot);
        RaidDraws r;
        // 31 men always outnumber a year 11 band of at most 30. Five survivors draw from a count
        // of 50, so the loot is 10 to 59, and both ends are looked for.
        const auto seed = raid_seed(11, 1000, 20, 31, [loot](const RaidDraws& d) {
            return d.survivors == 5 && d.loot == loot;
        }, r);
        fresh_keys().type("31\r ");
        play_raid(11, 1000, 20, seed);
        EXPECT_EQ(text_at(61, 12, 18), "! Враг был разбит!");
        EXPECT_EQ(text_at(61, 13, 14), "* Вы отобрали ");
        EXPECT_EQ(text_at(61, 14, 10), std::to_string(loot) + "т. травы");
        EXPECT_EQ(game.weed, 1000 - r.price * 31 + loot);
        EXPECT_EQ(game.people, 20);
    }
}

TEST_F(GopnikRaidTest, LootIsASixteenBitSumOnASixteenBitCount) {
    struct Case {
        const char* name;
        int hired;
        std::function<bool(const RaidDraws&)> wanted;
    };
    const Case cases[] = {
        // Over 6553 survivors the count wraps: at most (s * 10 - 65536) + 9.
        {"count wraps", 6600,
         [](const RaidDraws& d) { return d.loot == (d.survivors * 10 - 65536) + 9; }},
        // 6553 survivors give a count of 65530, and a draw of 65526 or more
        // wraps the sum below 10.
        {"sum wraps", 6579, [](const RaidDraws& d) { return d.survivors == 6553 && d.loot < 10; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaidDraws r;
        const auto seed = raid_seed(11, 30000, 20, c.hired, c.wanted, r);
        fresh_keys().type(std::to_string(c.hired) + "\r ");
        play_raid(11, 30000, 20, seed);
        EXPECT_EQ(text_at(61, 12, 18), "! Враг был разбит!");
        EXPECT_EQ(number_at(61, 14), r.loot);
        // Even if all 6600 men survived, the count would wrap to 66000 - 65536 = 464 and the loot
        // could reach only 473. A count that did not wrap could give tens of thousands.
        EXPECT_LT(r.loot, 500);
        EXPECT_EQ(game.weed, 30000 - r.price * c.hired + r.loot);
    }
}

TEST_F(GopnikRaidTest, DefeatLosses) {
    struct Case {
        const char* name;
        int weed, people;
        std::function<bool(const RaidDraws&)> wanted;
        int weed_after, people_after;  // -1: as drawn
        const char* stock_shown;
    };
    const Case cases[] = {
        {"0 t and 11 people lose nothing", 0, 11, [](const RaidDraws&) { return true; }, 0, 11,
         "Мы имеем 0т."},
        // The start of the pass normalises the stocks before they are shown.
        {"an empty crowd is normalised first", -5, 0, [](const RaidDraws&) { return true; }, 0, 1,
         "Мы имеем 0т."},
        {"the largest losses", 131, 35,
         [](const RaidDraws& d) { return d.weed_draw == 10 && d.people_draw == 1; }, 31, 30,
         "Мы имеем 131т."},
        // Both products are taken modulo 65536.
        {"16-bit products", 120000, 240000,
         [](const RaidDraws& d) { return d.weed_draw * 10 >= 65536 && d.people_draw * 5 >= 65536; },
         -1, -1, "Мы имеем 120000т."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaidDraws r;
        // The same limits the phase puts on the stocks at its start. The seed search needs the
        // limited values, while play_raid gets the raw ones so that the phase has to do the
        // limiting itself.
        const int weed = c.weed < 0 ? 0 : c.weed, people = c.people < 1 ? 1 : c.people;
        const auto seed = raid_seed(20, weed, people, 0, c.wanted, r);
        fresh_keys().type("0\r ");
        play_raid(20, c.weed, c.people, seed);
        EXPECT_EQ(text_at(61, 7, cells(c.stock_shown)), c.stock_shown);
        EXPECT_EQ(text_at(61, 12, 20), "Ваш отряд уничтожен!");
        EXPECT_EQ(number_at(57, 23), r.lost_weed);
        EXPECT_EQ(number_at(66, 24), r.lost_people);
        EXPECT_EQ(game.weed, c.weed_after >= 0 ? c.weed_after : weed - r.lost_weed);
        EXPECT_EQ(game.people, c.people_after >= 0 ? c.people_after : people - r.lost_people);
        if (c.weed_after < 0) {
            // One subtraction is enough: the weed draw is at most 10000, a product of 100000, and
            // the people draw at most 19999, a product of 99995, both below 2 * 65536.
            EXPECT_EQ(r.lost_weed, r.weed_draw * 10 - 65536);
            EXPECT_EQ(r.lost_people, r.people_draw * 5 - 65536);
        }
    }
}

TEST_F(GopnikRaidTest, TheStatusIsRecomputedOnceMoreAfterTheRaid) {
    // 57 people make a settlement; a defeat that kills 5 leaves a village.
    struct Case {
        const char* name;
        int people_draw;
        const char* status;
        const char* prev_status;
    };
    const Case cases[] = {
        {"the title falls with the losses", 1, "Деревня    ", "Поселок    "},
        {"nobody killed", 0, "Поселок    ", "Поселок    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaidDraws r;
        // 57 / 12 = 4, so the draw is 0 to 3, and a 1 kills five and leaves 52 people.
        const auto seed = raid_seed(11, 30, 57, 0, [&](const RaidDraws& d) {
            return d.people_draw == c.people_draw;
        }, r);
        fresh_keys().type("0\r ");
        play_raid(11, 30, 57, seed);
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
TEST_F(GopnikRaidTest, APaymentBeyondThirtyTwoBitsWraps) {
    // Only the guard, the band and the fee are drawn here. raid_draws is not used because its h *
    // 10 would overflow an int with about 2^30 survivors.
    const auto seed = seed_where([] {
        if (random_below(raid_count(11)) != 1) return false;
        random_below(9);  // the band
        return random_below(3) + 2 == 4;
    });
    fresh_keys().type("1073741824\r").type(" ");
    play_raid(11, 30, 20, seed);
    EXPECT_EQ(screens_shown().size(), 1u) << screen_dump();
    EXPECT_EQ(text_at(61, 12, 18), "! Враг был разбит!");
    const int loot = number_at(61, 14);
    EXPECT_GE(loot, 10);
    EXPECT_EQ(game.weed, 30 + loot);
}

}  // namespace
}  // namespace kel::test
