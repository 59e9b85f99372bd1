// The quantities' 32-bit arithmetic, and what it puts on the screen where
// a rule overflows: each expected number is worked out by hand from the
// rule, next to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/wrap.h"
#include "console/console.h"
#include "economy/neighbours.h"
#include "game/new_year.h"
#include "harness.h"
#include "listed_draws.h"
#include "phases/harvest.h"
#include "phases/revolution.h"
#include "phases/war.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

constexpr std::int32_t min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t max32 = std::numeric_limits<std::int32_t>::max();

// No plain integer operator can reach a quantity's number: it never turns
// into one by itself, and nothing wider than 32 bits turns into it.
static_assert(!std::is_convertible_v<Quantity, std::int32_t>);
static_assert(!std::is_convertible_v<Quantity, long long>);
static_assert(!std::is_convertible_v<Quantity, bool>);
static_assert(!std::is_convertible_v<long long, Quantity>);
static_assert(!std::is_convertible_v<std::uint32_t, Quantity>);
static_assert(std::is_convertible_v<std::int32_t, Quantity>);
static_assert(std::is_convertible_v<std::uint16_t, Quantity>);
static_assert(std::is_convertible_v<std::uint8_t, Quantity>);

TEST(Quantity, WrapsAndTruncatesLikeThePcsLongints) {
    struct Case {
        const char* what;
        Quantity got;
        std::int32_t want;
    } cases[] = {
        {"INT32_MAX + 1", Quantity(max32) + 1, min32},
        {"INT32_MIN - 1", Quantity(min32) - 1, max32},
        {"-INT32_MIN", -Quantity(min32), min32},
        {"65536 * 65536 = 2^32", Quantity(65536) * 65536, 0},
        {"3 * 1 431 655 766 = 2^32 + 2", 3 * Quantity(1431655766), 2},
        {"7 * 10^9 = 7 000 000 000 - 2 * 2^32", 7 * Quantity(1000000000), -1589934592},
        {"-7 div 2 truncates towards zero", Quantity(-7) / 2, -3},
        {"7 div -2", Quantity(7) / -2, -3},
        {"-7 mod 2 takes the dividend's sign", Quantity(-7) % 2, -1},
        {"INT32_MIN div -1 wraps back", Quantity(min32) / -1, min32},
        {"INT32_MIN mod -1", Quantity(min32) % -1, 0},
        {"5 div -1", Quantity(5) / -1, -5},
        {"low 16 bits of 70 000", low16(70000), 4464},
        {"low 16 bits of -5", low16(-5), 65531},
        {"65 550 as a signed 16-bit number", low16_signed(65550), 14},
        {"40 000 as a signed 16-bit number", low16_signed(40000), -25536},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got.value(), c.want) << c.what;

    Quantity q = max32;
    q += 10;
    EXPECT_EQ(q, min32 + 9);
    q -= 10;
    EXPECT_EQ(q, max32);
    q *= 2;
    EXPECT_EQ(q, -2);
    ++q;
    EXPECT_EQ(q, -1);
    q = min32;
    --q;
    EXPECT_EQ(q, max32);
    EXPECT_LT(Quantity(min32), Quantity(-1));
    EXPECT_GT(Quantity(0), Quantity(min32));
}

TEST(Quantity, AttitudeStepsDoNotWrap) {
    EXPECT_EQ(add_saturating(max32, 2), max32);
    EXPECT_EQ(add_saturating(min32, -2), min32);
    EXPECT_EQ(add_saturating(50, -2), 48);
}

// Every draw 0, whatever its count: no chance fires, every loss is 1,
// every share the least.
ListedDraws zero_draws() { return ListedDraws{}.then_always(0); }

int glyph_count(std::string_view utf8) {
    int n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

using WrapOnScreenTest = GameTest;

TEST_F(WrapOnScreenTest, OverflowingRulesShowTheirWrappedNumbers) {
    struct Text {
        int col, row;
        std::string utf8;
    };
    struct Case {
        const char* what;
        std::function<void()> play;
        ListedDraws draws;
        std::string keys;
        std::vector<Text> shown;  // each seen at some key read
        std::vector<std::string> pictures;
    } cases[] = {
        {"a harvest past 2^31",
         [] {
             // k = 4 (a first draw of 0); the bonus is drawn from the low
             // 16 bits of the sowing, 0, so it is 0.
             // 4 * 999 948 288 = 3 999 793 152 - 4 294 967 296 = -295 174 144.
             game.season = 4;
             game.sown = 999948288;
             harvest_phase();
         },
         zero_draws(),
         " ",
         {{58, 3, "Собрано -295174144т."}},
         {"pole.asc"}},
        {"the New Year's vodka and punks' pay wrap below zero and are floored",
         [] {
             // Bottles: 2 147 483 647 + 10 (relations 95) = 2 147 483 657 - 2^32
             // = -2 147 483 639, floored to 0. Weed: 30 - (-2 147 483 620) =
             // 2 147 483 650 - 2^32 = -2 147 483 646, floored to 0.
             game.season = 1;
             game.year = 10;
             game.relations = 95;
             game.bottles = max32;
             game.has_punks = 1;
             game.punk_upkeep = -2147483620;
             show_new_year();
             show_info_menu();
         },
         zero_draws(),
         " 1 0",
         {{15, 9, "Травки - 0т."}, {15, 10, "Валюты - 0 бутылок"}},
         {"book.asc"}},
        {"three times our crowd wraps to 2 and we capitulate",
         [] {
             // Both losses are 1 (draws of 0): 1 431 655 766 of ours
             // against 99; 3 * 1 431 655 766 = 4 294 967 298 - 2^32 = 2 < 99,
             // so we give up 1000 div 5 = 200 ha.
             game.season = 1;
             game.at_war = 1;
             game.punk_mood = 50;
             game.people = 1431655767;
             game.nb_people = 100;
             game.land = 1000;
             war_front_phase();
         },
         zero_draws(),
         "  ",
         {{15, 2, "Потери врага: 1"},
          {15, 3, "Наши потери: 1"},
          {30, 21, "Нам пришлось подписать капитуляцию"},
          {30, 22, "и отдать им 200га земли."}},
         {"znamya.asc"}},
        {"the revolution's forecast from a wrapped sum",
         [] {
             // 2 147 483 647 + 20 = 2 147 483 667 - 2^32 = -2 147 483 629;
             // div 20 truncates to -107 374 181.
             game.year = 30;
             game.relations = 50;
             game.people = max32;
             game.nb_people = 20;
             revolution_phase();
         },
         // The line runs past column 80 and goes on at the start of the next.
         ListedDraws{below(18, 1)}.then_always(0),
         "0",
         {{58, 10, "Успех операции - -10737"}, {1, 11, "4181%"}},
         {"che.asc"}},
        {"a debt of exactly INT32_MIN keeps its sign and buys land",
         [] {
             // q = 100 * 10 div 1 = 1000: one person drinks 3, so the bottles
             // fall from -2 147 483 645 to -2 147 483 648. Its magnitude is a
             // longint too: -(-2^31) wraps to -2^31, and -2^31 div 6 =
             // -357 913 941, so the land becomes 100 + 357 913 941 =
             // 357 914 041. Both chance draws are 0, and the income is drawn
             // from a count of 1: nothing else changes.
             game.nb_people = 1;
             game.nb_land = 100;
             game.nb_bottles = min32 + 3;
             update_neighbours();
             show_info_menu();
         },
         zero_draws(),
         "1 0",
         {{44, 7, "Людей - 1чел."}, {44, 8, "Земли - 357914041га."}, {44, 9, "Жидкой валюты - 0 бутылок."}},
         {"book.asc"}},
        {"a wrapped ration overthrows the ruler",
         [] {
             // 429 496 730 * 10 = 4 294 967 300 - 2^32 = 4, and 4 div 3 = 1:
             // a ration of 0.1 t a head. Unwrapped it would be 1 431 655 766,
             // whose low 16 bits (21 846) fall in no band.
             game.season = 4;
             game.people = 3;
             game.land = 10;
             game.food_given = 429496730;
             population_phase();
         },
         zero_draws(),
         " \r ",
         {{30, 19, "Вас свергли. Конец игры."}},
         {"otstoy.asc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_keys().type(c.keys);
        std::vector<bool> seen(c.shown.size());
        keys.on_read_key = [&] {
            for (std::size_t i = 0; i < c.shown.size(); ++i)
                if (text_at(c.shown[i].col, c.shown[i].row, glyph_count(c.shown[i].utf8)) == c.shown[i].utf8)
                    seen[i] = true;
        };
        ListedDraws draws = c.draws;
        run(c.play, draws);
        keys.on_read_key = nullptr;
        for (std::size_t i = 0; i < c.shown.size(); ++i) EXPECT_TRUE(seen[i]) << c.shown[i].utf8;
        for (const auto& p : c.pictures)
            EXPECT_NE(std::find(screens_shown().begin(), screens_shown().end(), p), screens_shown().end()) << p;
    }
}

}  // namespace
}  // namespace kel::test
