// The farming year: feeding in winter, sowing and rats in spring, the land
// market in summer, the harvest and the population count in autumn.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/toolkit.h"
#include "game/season.h"
#include "harness.h"
#include "listed_draws.h"
#include "model/game_state.h"
#include "phases/feeding.h"
#include "phases/harvest.h"
#include "phases/land_market.h"
#include "phases/sowing.h"

namespace kel::test {
namespace {

constexpr std::uint8_t grey_on_grey = 0x78;   // dark grey on light grey
constexpr std::uint8_t white_on_grey = 0x7F;  // the raised edges of a box

int glyphs(std::string_view utf8) {
    return static_cast<int>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The text on the page where `expected` should be, as long as it.
std::string at(int col, int row, std::string_view expected) { return text_at(col, row, glyphs(expected)); }

// True when every cell of the text's span carries the attribute.
bool attrs_are(int col, int row, std::string_view expected, std::uint8_t attr) {
    for (int c = col; c < col + glyphs(expected); ++c)
        if (attr_at(c, row) != attr) return false;
    return true;
}

#define EXPECT_TEXT(col, row, utf8)                                     \
    do {                                                                \
        EXPECT_EQ(at(col, row, utf8), utf8) << screen_dump();           \
        EXPECT_TRUE(attrs_are(col, row, utf8, grey_on_grey)) << (utf8); \
    } while (0)

// A raised single-line box: white top and left, dark grey bottom and right.
void expect_raised_box(int col, int row, int inner_w, int inner_h) {
    const int right = col + inner_w + 1, bottom = row + inner_h + 1;
    SCOPED_TRACE("box at " + std::to_string(col) + "," + std::to_string(row));
    EXPECT_EQ(char_at(col, row), 218);
    EXPECT_EQ(attr_at(col, row), white_on_grey);
    EXPECT_EQ(char_at(right, row), 191);
    EXPECT_EQ(attr_at(right, row), grey_on_grey);
    EXPECT_EQ(char_at(col, bottom), 192);
    EXPECT_EQ(attr_at(col, bottom), white_on_grey);
    EXPECT_EQ(char_at(right, bottom), 217);
    EXPECT_EQ(attr_at(right, bottom), grey_on_grey);
    for (int c = col + 1; c < right; ++c) {
        EXPECT_EQ(char_at(c, row), 196);
        EXPECT_EQ(attr_at(c, row), white_on_grey);
        EXPECT_EQ(char_at(c, bottom), 196);
        EXPECT_EQ(attr_at(c, bottom), grey_on_grey);
    }
    for (int r = row + 1; r < bottom; ++r) {
        EXPECT_EQ(char_at(col, r), 179);
        EXPECT_EQ(attr_at(col, r), white_on_grey);
        EXPECT_EQ(char_at(right, r), 179);
        EXPECT_EQ(attr_at(right, r), grey_on_grey);
    }
}

// The land market's price: 4 t/ha plus a draw of 8; 3 makes it 7.
const std::vector<Listed> price_7 = {below(8, 3)};

// A summer land market from the second year on, on the game as set.
void summer_market() {
    game.season = 3;
    game.year = 2;
    land_market_phase();
}

// The market's screens with a stock of 100 t, the most the price allows
// is then 14 ha at 7 t/ha.
void summer_market_with_100t() {
    game.weed = 100;
    summer_market();
}

struct TradeCase {
    const char* name;
    std::int32_t weed, people, land;
    const char* keys;
    std::int32_t weed_after, land_after;
    std::uint8_t last_key;
    bool then_arrow_and_0 = false;  // an arrow key and "0" come after the keys
};

// The sowing of a spring, on the game as set.
void spring_sowing() {
    game.season = 2;
    sowing_phase();
}

// The same in dark grey on light grey: the sowing screen keeps the colours
// in effect.
void spring_sowing_in_grey() {
    set_colors(8, 7);
    spring_sowing();
}

class FarmingTest : public GameTest {
protected:
    // Plays the piece until it waits for a key that the script no longer
    // holds: the page then shows what the player sees at that wait.
    void play_until_wait(const std::function<void()>& piece, std::uint32_t seed = 1) {
        keys.idle_limit_us = 5'000'000;
        EXPECT_THROW(run(piece, seed), ScriptExhausted);
    }
    // The same on the draws listed, every one of which must be made.
    void play_until_wait(const std::function<void()>& piece, const std::vector<Listed>& listed) {
        keys.idle_limit_us = 5'000'000;
        ListedDraws draws(listed);
        EXPECT_THROW(run(piece, draws), ScriptExhausted);
        EXPECT_EQ(draws.left(), 0u);
    }
    struct When {
        int year, season;
    };
    // The phase played out of its time, at each year and season given,
    // shows nothing and draws nothing; `set` sets the rest of the game and
    // `check` what the phase must have left alone.
    void expect_idle(
        void (*phase)(), std::initializer_list<When> times, const std::function<void()>& set = [] {},
        const std::function<void()>& check = [] {}) {
        for (const auto& w : times) {
            SCOPED_TRACE(std::to_string(w.year) + "/" + std::to_string(w.season));
            ListedDraws no_draws;
            ASSERT_FALSE(run(
                [&] {
                    game.year = static_cast<std::uint8_t>(w.year);
                    game.season = static_cast<std::uint8_t>(w.season);
                    set();
                    phase();
                },
                no_draws));
            EXPECT_TRUE(screens_shown().empty());
            EXPECT_EQ(no_draws.made(), 0u);
            check();
        }
    }

    // Each trade played at the market of the price drawn; land changes
    // hands, people never.
    void play_trades(std::span<const TradeCase> cases, const std::vector<Listed>& price) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            fresh_keys();
            keys.type(c.keys);
            if (c.then_arrow_and_0) {
                keys.extended(72);
                keys.type("0");
            }
            ListedDraws draws(price);
            ASSERT_FALSE(run(
                [&c] {
                    game.weed = c.weed;
                    game.people = c.people;
                    game.land = c.land;
                    summer_market();
                },
                draws));
            EXPECT_EQ(draws.left(), 0u);
            EXPECT_EQ(game.weed, c.weed_after);
            EXPECT_EQ(game.land, c.land_after);
            EXPECT_EQ(game.last_key, c.last_key);
            EXPECT_EQ(keys.keys_left(), 0u);
            EXPECT_EQ(game.people, c.people);
        }
    }
};

// ---------------------------------------------------------------- feeding

TEST_F(FarmingTest, FeedingScreenOfTheFirstYear) {
    keys.type("20\r");
    ASSERT_FALSE(run([] { feeding_phase(); }));
    EXPECT_EQ(game.food_given, 20);
    EXPECT_EQ(game.weed, 10);
    EXPECT_EQ(game.last_key, 0);  // no question was asked
    EXPECT_EQ(screens_shown(), std::vector<std::string>{"man.asc"});
    EXPECT_EQ(keys.keys_left(), 0u);
    EXPECT_TEXT(57, 3, "20чел.    ");
    EXPECT_TEXT(56, 6, "30т.    ");
    EXPECT_TEXT(56, 9, "30га.    ");
    expect_raised_box(52, 16, 25, 2);
    EXPECT_TEXT(55, 17, "* Нормальное кол-во");
    EXPECT_TEXT(57, 18, "1т на человека.");
    expect_raised_box(42, 12, 35, 2);
    EXPECT_TEXT(44, 13, "? Сколько конопли отдать народу ?");
    EXPECT_TEXT(55, 14, "20 ");
    EXPECT_EQ(attr_at(1, 1), grey_on_grey);  // the screen was cleared in the feeding colours
}

TEST_F(FarmingTest, FeedingHintBoxOnlyInTheFirstYear) {
    keys.type("20\r");
    ASSERT_FALSE(run([] {
        game.year = 2;
        feeding_phase();
    }));
    for (int r = 16; r <= 19; ++r) EXPECT_EQ(row_text(r), "") << screen_dump();
    expect_raised_box(42, 12, 35, 2);
}

TEST_F(FarmingTest, FeedingOnlyInWinter) {
    expect_idle(
        feeding_phase, {{1, 2}, {1, 3}, {1, 4}}, [] {}, [] { EXPECT_EQ(game.weed, 30); });
}

struct FeedingCase {
    const char* name;
    std::int32_t weed, land, relations;
    const char* keys;
    std::int32_t weed_after, food_after, relations_after;
    std::uint8_t last_key;
    std::vector<std::string> screens;
};

TEST_F(FarmingTest, FeedingPasses) {
    using S = std::vector<std::string>;
    const FeedingCase cases[] = {
        {"enough for all", 30, 30, 50, "20\r", 10, 20, 50, 0, S{"man.asc"}},
        {"too little, not insisted", 30, 30, 50,
         "12\r0"
         "20\r",
         10, 20, 50, '0', S{"man.asc", "man.asc"}},
        {"too little, neighbours not asked", 30, 30, 50, "12\r10", 18, 12, 50, '0', S{"man.asc", "give.asc"}},
        {"neighbours always agree at 100", 30, 30, 100, "12\r11x", 10, 20, 90, '1', S{"man.asc", "give.asc"}},
        {"neighbours never agree at 0", 30, 30, 0, "12\r11x", 18, 12, 0, '1', S{"man.asc", "give.asc"}},
        {"little left to sow, insisted", 30, 100, 50, "20\r1", 10, 20, 50, '1', S{"man.asc"}},
        {"little left to sow, not insisted", 30, 100, 50,
         "20\r0"
         "20\r1",
         10, 20, 50, '1', S{"man.asc", "man.asc"}},
        {"both warnings, then the neighbours", 30, 100, 50, "12\r110", 18, 12, 50, '0', S{"man.asc", "give.asc"}},
        // 31 > 30: the stock warning waits for a key, then the sowing check
        // still asks, and the pass is repeated whatever the answer.
        {"more than the stock", 30, 30, 50,
         "31\rx1"
         "20\r",
         10, 20, 50, '1', S{"man.asc", "man.asc"}},
        // With no free land the sowing check stays quiet: the only key read
        // is the stock warning's, and it is not kept.
        {"more than the stock, no free land", 30, 10, 50,
         "31\rx"
         "20\r",
         10, 20, 50, 0, S{"man.asc", "man.asc"}},
        // An empty field still reaches the hunger check and the neighbours,
        // who take 10 off the relations although no weed is handed out.
        {"empty field, neighbours agree", 30, 30, 100,
         "\r11x"
         "20\r",
         10, 20, 90, '1', S{"man.asc", "give.asc", "man.asc"}},
        {"Esc in the field", 30, 30, 50,
         "5\x1b"
         "0"
         "20\r",
         10, 20, 50, '0', S{"man.asc", "man.asc"}},
        {"nothing at all, accepted", 30, 30, 50, "0\r10", 30, 0, 50, '0', S{"man.asc", "give.asc"}},
        // Esc answered to a warning stays in last_key: the repeated pass
        // asks nothing.
        {"Esc answered to a warning", 30, 30, 50,
         "12\r\x1b"
         "20\r",
         10, 20, 50, 27, S{"man.asc", "man.asc"}},
        // The neighbours' food is the full norm, taken even from a stock
        // that holds less.
        {"neighbours' food below the stock", 5, 30, 100, "1\r111x", -15, 20, 90, '1', S{"man.asc", "give.asc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_keys();
        keys.type(c.keys);
        ASSERT_FALSE(run([&c] {
            game.weed = c.weed;
            game.land = c.land;
            game.relations = c.relations;
            feeding_phase();
        }));
        EXPECT_EQ(game.weed, c.weed_after);
        EXPECT_EQ(game.food_given, c.food_after);
        EXPECT_EQ(game.relations, c.relations_after);
        EXPECT_EQ(game.last_key, c.last_key);
        EXPECT_EQ(screens_shown(), c.screens);
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

TEST_F(FarmingTest, FeedingWarningsAndPrompts) {
    struct Case {
        std::int32_t land;
        const char* keys;
        const char* line13;
        const char* line14;
    } cases[] = {
        {30, "31\r", "! И где мы возьмем столько плана?!", nullptr},
        {100, "20\r", "! Маловато остается на посадку!   ", "Продолжить? [1]-Да / [0]-Нет"},
        {30, "12\r", "Мало хавчика. Народ не одобрит!  ", "Продолжить? [1]-Да / [0]-Нет"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line13);
        fresh_keys();
        keys.type(c.keys);
        play_until_wait([&c] {
            game.land = c.land;
            feeding_phase();
        });
        EXPECT_TEXT(44, 13, c.line13);
        if (c.line14) EXPECT_TEXT(44, 14, c.line14);
    }
}

// The hunger check is strict: two thirds of the norm exactly is enough.
TEST_F(FarmingTest, FeedingHungerCheckAtItsBoundary) {
    struct Case {
        const char* keys;
        std::int32_t food_after;
    } cases[] = {
        {"20\r", 20},  // 60 is not below 60: no question
        {"19\r1"
         "0",
         19},  // 57 < 60: asked, insisted, neighbours not asked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fresh_keys();
        keys.type(c.keys);
        ASSERT_FALSE(run([] {
            game.people = 30;
            game.weed = 100;
            game.land = 100;
            feeding_phase();
        }));
        EXPECT_EQ(game.food_given, c.food_after);
        EXPECT_EQ(game.weed, 100 - c.food_after);
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

TEST_F(FarmingTest, NeighbourRequestScreen) {
    keys.type("12\r1");
    play_until_wait([] { feeding_phase(); });
    EXPECT_EQ(screens_shown().back(), "give.asc");
    EXPECT_TEXT(10, 2, "Наш пипл не удовлетворен количеством хавчика.");
    EXPECT_TEXT(10, 3, "Можно попробовать попросить жратвы у соседей.");
    EXPECT_TEXT(15, 4, "[1] - Чуваки! Пожрать не найдется?...");
    EXPECT_TEXT(15, 5, "[0] - Фигня-война! Сами прорвемся.");
    EXPECT_EQ(row_text(7), "");
}

TEST_F(FarmingTest, NeighboursAnswerWithRelationsPerCent) {
    // r is the first draw of the phase, of 100; the neighbours agree when
    // the relations exceed it.
    const std::int32_t r = 37;
    struct Case {
        std::int32_t relations;
        const char* answer;
        std::int32_t food, relations_after;
    } cases[] = {
        {r + 1, "Ответ соседей: \"Ладно! Грузите апельсины бочками!\"", 20, r - 9},
        {r, "Ответ соседей: \"Не, обломитесь!\"", 12, r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fresh_keys();
        keys.type("12\r11");
        play_until_wait(
            [&c] {
                game.relations = c.relations;
                feeding_phase();
            },
            {below(100, r)});
        EXPECT_TEXT(20, 7, c.answer);
        EXPECT_EQ(game.food_given, c.food);
        EXPECT_EQ(game.relations, c.relations_after);
    }
}

// ---------------------------------------------------------------- sowing

TEST_F(FarmingTest, MinisterSowsTheLeastLimitWithoutAScreen) {
    struct Case {
        std::int32_t land, people, weed, sown, weed_after;
    } cases[] = {
        {30, 20, 30, 10, 20},   // free land
        {100, 20, 15, 15, 0},   // stock
        {100, 20, 50, 20, 30},  // people
        {20, 20, 30, 0, 30},    // no free land
        // Nothing can be sown, and nothing is taken.
        {30, 20, -5, 0, -5},
        {15, 20, 30, 0, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.land) + " ha " + std::to_string(c.people) + " people " + std::to_string(c.weed) +
                     " t");
        screens_shown().clear();
        ASSERT_FALSE(run([&c] {
            write_at(5, 5, "X");
            game.has_agri_minister = 1;
            game.land = c.land;
            game.people = c.people;
            game.weed = c.weed;
            spring_sowing();
        }));
        EXPECT_EQ(game.sown, c.sown);
        EXPECT_EQ(game.weed, c.weed_after);
        EXPECT_TRUE(screens_shown().empty());
        EXPECT_EQ(char_at(5, 5), 'X');  // the screen is left as it was
    }
}

TEST_F(FarmingTest, SowingScreen) {
    keys.type("10\r");
    ASSERT_FALSE(run([] {
        game.last_key = 'q';
        spring_sowing_in_grey();
    }));
    EXPECT_EQ(game.sown, 10);
    EXPECT_EQ(game.weed, 20);
    EXPECT_EQ(game.last_key, 'q');
    EXPECT_EQ(screens_shown(), std::vector<std::string>{"traktor.asc"});
    EXPECT_TEXT(2, 2, "Сейчас в закромах родины");
    EXPECT_TEXT(4, 3, "30т. качественной дури.");
    EXPECT_TEXT(2, 5, "Чуваков, которым сейчас");
    EXPECT_TEXT(3, 6, "нефиг делать - 20чел.");
    EXPECT_TEXT(2, 8, "Свободной земли -");
    EXPECT_TEXT(4, 9, "10га.");
    EXPECT_TEXT(50, 3, "? Cколько конопли посеять ?");
    EXPECT_EQ(char_at(52, 3), 'C');  // Latin, not the Cyrillic letter
    EXPECT_TEXT(60, 4, "10 ");
    expect_raised_box(2, 12, 15, 4);
    EXPECT_TEXT(3, 13, "* На 1га можно");
    EXPECT_TEXT(5, 14, "посадить 1т.");
    EXPECT_TEXT(5, 15, "1чел. может");
    EXPECT_TEXT(5, 16, "посеять 1т.");
}

TEST_F(FarmingTest, SowingScreenAfterTheFirstYear) {
    keys.type("0\r");
    ASSERT_FALSE(run([] {
        game.year = 2;
        game.weed = 7;
        spring_sowing_in_grey();
    }));
    EXPECT_TEXT(4, 3, "7т. качественной дури.");
    for (int r = 12; r <= 17; ++r) EXPECT_EQ(row_text(r), "") << screen_dump();

    // Free land can be negative.
    keys.type("0\rx");
    ASSERT_FALSE(run([] {
        game.land = 15;
        spring_sowing_in_grey();
    }));
    EXPECT_TEXT(4, 9, "-5га.");
}

TEST_F(FarmingTest, SowingRefusalsShowEveryFailingLimit) {
    struct Case {
        const char* amount;
        bool stock, people, land;
    } cases[] = {
        {"25\r", false, true, true},
        {"40\r", true, true, true},
        {"15\r", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        fresh_keys();
        keys.type(c.amount);
        play_until_wait([] {
            game.year = 2;
            spring_sowing_in_grey();
        });
        const std::string rows[] = {row_text(15), row_text(16), row_text(17)};
        EXPECT_EQ(rows[0], c.stock ? " ! Столько хемпа у вас нет!" : "") << screen_dump();
        if (c.stock) EXPECT_TEXT(2, 15, "! Столько хемпа у вас нет!");
        EXPECT_EQ(rows[1], c.people ? "   ! Не хватает людей!" : "");
        if (c.people) EXPECT_TEXT(4, 16, "! Не хватает людей!");
        EXPECT_EQ(rows[2], c.land ? "   ! Не хватает земли!" : "");
        if (c.land) EXPECT_TEXT(4, 17, "! Не хватает земли!");
        EXPECT_EQ(game.weed, 30);
    }
}

TEST_F(FarmingTest, RefusalsWriteOverTheHintBox) {
    keys.type("40\r");
    play_until_wait([] { spring_sowing_in_grey(); });
    EXPECT_TEXT(2, 15, "! Столько хемпа у вас нет!");
    EXPECT_TEXT(4, 16, "! Не хватает людей!");
    EXPECT_TEXT(4, 17, "! Не хватает земли!");
    EXPECT_TEXT(3, 13, "* На 1га можно");
    EXPECT_EQ(char_at(18, 12), 191);  // the box's top stays
}

TEST_F(FarmingTest, ManualSowingAttempts) {
    struct Case {
        const char* name;
        const char* keys;
        std::int32_t sown, weed_after;
        std::size_t screens;
    } cases[] = {
        {"25 refused, then 10", "25\rx10\r", 10, 20, 2},
        {"40 refused, then 10", "40\rx10\r", 10, 20, 2},
        // An empty field is refused with no key wait: the next key typed
        // goes into the new field.
        {"empty field", "\r10\r", 10, 20, 2},
        {"Esc in the field",
         "3\x1b"
         "10\r",
         10, 20, 2},
        {"nothing sown", "0\r", 0, 30, 1},
        {"all the free land", "10\r", 10, 20, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_keys();
        keys.type(c.keys);
        ASSERT_FALSE(run([] { spring_sowing(); }));
        EXPECT_EQ(game.sown, c.sown);
        EXPECT_EQ(game.weed, c.weed_after);
        EXPECT_EQ(screens_shown().size(), c.screens);
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

// With a negative stock, fewer than no people or more people than land no
// amount can pass; the player sees the refusal once and the spring goes by
// with nothing sown.
TEST_F(FarmingTest, HopelessSowingIsSettledAtNothing) {
    struct Case {
        const char* name;
        std::int32_t weed, land, people;
        const char* keys;
        const char* message;  // on rows 15 to 17
    } cases[] = {
        {"negative stock, 0 typed", -3, 30, 20, "0\rx", "! Столько хемпа у вас нет!"},
        {"negative stock, empty field", -3, 30, 20, "\rx", "! Столько хемпа у вас нет!"},
        {"more people than land", 30, 15, 20, "0\rx", "! Не хватает земли!"},
        // Free land -1: the empty field fails no limit, so nothing is shown
        // and no key is awaited.
        {"one person too many, empty field", 30, 19, 20, "\r", nullptr},
        // The rat squad's ten people, taken in the same spring from a crowd
        // of five: even 0 is more than the people.
        {"fewer than no people, 0 typed", 30, 30, -5, "0\rx", "! Не хватает людей!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_keys();
        keys.type(c.keys);
        ASSERT_FALSE(run([&c] {
            game.year = 2;
            game.weed = c.weed;
            game.land = c.land;
            game.people = c.people;
            spring_sowing();
        }));
        EXPECT_EQ(game.sown, 0);
        EXPECT_EQ(game.weed, c.weed);
        EXPECT_EQ(screens_shown(), std::vector<std::string>{"traktor.asc"});
        EXPECT_EQ(keys.keys_left(), 0u);
        if (c.message)
            EXPECT_TRUE(screen_contains(c.message)) << screen_dump();
        else
            for (int r = 15; r <= 17; ++r) EXPECT_EQ(row_text(r), "");
    }
}

// With a negative stock no amount is both 0 or more and within the stock:
// after one refused pass (its notice and prompts shown once) the winter
// goes on with nothing handed out and nothing taken, as with the sowing.
TEST_F(FarmingTest, HopelessFeedingIsSettledAtNothing) {
    struct Case {
        const char* name;
        std::int32_t relations;
        const char* keys;
        std::vector<std::string> screens;
    } cases[] = {
        // 0 is more than the stock (a key), leaves too little seed ("0"
        // there) and is too little food ("0": no begging).
        {"0 typed, every prompt refused", 50, "0\rx00", {"man.asc"}},
        // An empty field gives -1; both prompts taken, the neighbours asked
        // and agreeing: the pass is still refused and their food not taken.
        {"empty field, the neighbours agree", 100, "\r111x", {"man.asc", "give.asc"}},
        {"a large amount, every prompt refused", 50, "999999\rx0", {"man.asc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_keys();
        keys.type(c.keys);
        ASSERT_FALSE(run([&c] {
            game.season = 1;
            game.year = 1;
            game.weed = -5;
            game.people = 20;
            game.land = 30;
            game.relations = c.relations;
            feeding_phase();
        }));
        EXPECT_EQ(game.food_given, 0);
        EXPECT_EQ(game.weed, -5);
        EXPECT_EQ(screens_shown(), c.screens);
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

// Each limit is strict: an amount equal to the stock, the people or the
// free land passes.
TEST_F(FarmingTest, SowingLimitsAtTheirBoundaries) {
    struct Case {
        std::int32_t weed, people, land;
    } cases[] = {
        {15, 20, 40},  // the stock
        {30, 15, 40},  // the people
        {30, 20, 35},  // the free land
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.weed) + " t " + std::to_string(c.people) + " people " + std::to_string(c.land) +
                     " ha");
        fresh_keys();
        keys.type("15\r");
        ASSERT_FALSE(run([&c] {
            game.weed = c.weed;
            game.people = c.people;
            game.land = c.land;
            spring_sowing();
        }));
        EXPECT_EQ(game.sown, 15);
        EXPECT_EQ(game.weed, c.weed - 15);
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

TEST_F(FarmingTest, SowingOnlyInSpring) { expect_idle(sowing_phase, {{1, 1}, {1, 3}, {1, 4}}); }

// ----------------------------------------------------------- spring rats

TEST_F(FarmingTest, SpringRatsGuardDrawsOnlyWhenItsTestsPass) {
    expect_idle(spring_rats_phase, {{1, 2}, {2, 2}, {3, 1}, {3, 3}, {5, 4}});
    // In a spring from year 3 on the eighth-chance draw is made.
    ListedDraws no_rats{below(8, 0)};
    ASSERT_FALSE(run(
        [] {
            game.year = 3;
            game.season = 2;
            spring_rats_phase();
        },
        no_rats));
    EXPECT_EQ(no_rats.made(), 1u);
    EXPECT_TRUE(screens_shown().empty());
}

TEST_F(FarmingTest, SpringRatsScreen) {
    // The rats (1 of 8) eat 1 plus a draw of the 100 t divided by 4, or by
    // 8 with the squad.
    struct Case {
        int squad;
        const char* squad_line;
        std::int32_t drawn, eaten;
    } cases[] = {{0, nullptr, 99, 25}, {1, "* (Отряд по борьбе с крысом на чеку!)", 50, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.squad);
        const std::int32_t eaten = c.eaten;
        ListedDraws draws{below(8, 1), below(100, c.drawn)};
        fresh_keys();
        keys.type("x");
        ASSERT_FALSE(run(
            [&c] {
                set_colors(8, 7);
                game.year = 3;
                game.season = 2;
                game.weed = 100;
                game.sown = 12;
                game.last_key = 'q';
                game.has_rat_squad = static_cast<std::uint8_t>(c.squad);
                spring_rats_phase();
            },
            draws));
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(screens_shown().back(), "rat.asc");
        EXPECT_TEXT(7, 20, "* В амбар залез крыс и сожрал " + std::to_string(eaten) + "т. травы");
        if (c.squad_line)
            EXPECT_TEXT(7, 21, c.squad_line);
        else
            EXPECT_EQ(row_text(21), "");
        EXPECT_EQ(game.weed, 100 - eaten);
        EXPECT_EQ(game.sown, 12);
        EXPECT_EQ(game.last_key, 'q');
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

TEST_F(FarmingTest, SpringRatsEatWithinTheirBounds) {
    // The least and the most the draw of the store allows.
    struct Case {
        std::int32_t weed;
        int squad;
        std::int32_t count, most;
    } cases[] = {
        {100, 0, 100, 25},
        {100, 1, 100, 13},
        {0, 0, 0, 1},  // an empty store still loses a tonne
        // Drawn from 70 000 mod 65 536 = 4 464: far below the 17 500 of a
        // 32-bit count.
        {70000, 0, 4464, 1116},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weed);
        std::int32_t least = INT_MAX, most = INT_MIN;
        for (const std::int32_t drawn : {0, std::max(c.count, 1) - 1}) {
            ListedDraws draws{below(8, 1), below(c.weed, drawn)};
            fresh_keys();
            keys.type("x");
            ASSERT_FALSE(run(
                [&c] {
                    game.year = 3;
                    game.season = 2;
                    game.weed = c.weed;
                    game.has_rat_squad = static_cast<std::uint8_t>(c.squad);
                    spring_rats_phase();
                },
                draws));
            EXPECT_EQ(draws.left(), 0u);
            const std::int32_t eaten = (c.weed - game.weed).value();
            least = std::min(least, eaten);
            most = std::max(most, eaten);
        }
        EXPECT_EQ(least, 1);
        EXPECT_EQ(most, c.most);
    }
}

// ----------------------------------------------------------- land market

TEST_F(FarmingTest, LandMarketScreen) {
    play_until_wait(summer_market_with_100t, price_7);
    EXPECT_EQ(game.land_price, 7);
    EXPECT_EQ(screens_shown(), std::vector<std::string>{"pole.asc"});
    expect_raised_box(57, 2, 21, 7);
    EXPECT_TEXT(58, 3, "Покупка/продажа земли");
    EXPECT_TEXT(65, 4, "У нас есть:");
    EXPECT_TEXT(60, 5, "Людей: 20чел. ");
    EXPECT_TEXT(60, 6, "Травы: 100т. ");
    EXPECT_TEXT(60, 7, "Земли: 30га. ");
    EXPECT_TEXT(61, 8, "В этом году цена");
    EXPECT_TEXT(61, 9, "на землю = 7т/га");
    expect_raised_box(54, 12, 24, 2);
    EXPECT_TEXT(55, 13, "[1]-купить / [2]-продать");
    EXPECT_TEXT(55, 14, "[0]-нафиг ничего не надо");
    EXPECT_EQ(row_text(16), "");
    EXPECT_EQ(attr_at(1, 1), grey_on_grey);
}

TEST_F(FarmingTest, LandPriceRangesOverFourToEleven) {
    std::vector<int> seen(12, 0);
    for (int drawn = 0; drawn < 8; ++drawn) {
        ListedDraws draws{below(8, drawn)};
        fresh_keys();
        keys.type("0");
        ASSERT_FALSE(run(summer_market, draws));
        ASSERT_EQ(game.land_price, 4 + drawn);
        ++seen[game.land_price];
    }
    for (int p = 4; p <= 11; ++p) EXPECT_EQ(seen[p], 1) << p;
}

TEST_F(FarmingTest, LandMarketOnlyInSummersFromTheSecondYear) {
    expect_idle(land_market_phase, {{1, 3}, {2, 1}, {2, 2}, {2, 4}});
}

TEST_F(FarmingTest, LandTrades) {
    // Price 7 throughout.
    const TradeCase cases[] = {
        {"buy the most", 100, 20, 30, "114\r", 2, 44, '1'},
        {"buy too much, then decline", 100, 20, 30, "115\rx0", 100, 30, '0'},
        {"buy nothing", 100, 20, 30, "10\r", 100, 30, '1'},
        {"buy with the empty field", 100, 20, 30, "1\r0", 100, 30, '0'},
        {"buy after Esc in the field", 100, 20, 30,
         "13\x1b"
         "0",
         100, 30, '0'},
        {"sell the free land", 100, 20, 30, "210\r", 170, 20, '2'},
        {"sell under the people", 100, 20, 30, "211\rx0", 100, 30, '0'},
        {"sell more than we have", 100, 20, 30, "231\rx0", 100, 30, '0'},
        {"sell nothing", 100, 20, 30, "20\r", 100, 30, '2'},
        {"sell with the empty field", 100, 20, 30, "2\r0", 100, 30, '0'},
        // More people than land: even the empty field is told so.
        {"empty field under the people", 100, 20, 10, "2\rx0", 100, 10, '0'},
        {"decline", 100, 20, 30, "0", 100, 30, '0'},
        {"odd keys bring the menu back", 100, 20, 30, "5\x1b", 100, 30, '0', true},
        // A negative stock is trading from nothing.
        {"negative stock", -5, 20, 30, "11\rx0", 0, 30, '0'},
        {"negative stock, nothing bought", -5, 20, 30, "10\r", 0, 30, '1'},
    };
    play_trades(cases, price_7);
}

// The trades at the edges of what is allowed: a price equal to the stock,
// and every hectare sold when nobody lives on it.
TEST_F(FarmingTest, LandTradesAtTheirBoundaries) {
    const TradeCase cases[] = {
        {"buy for the whole stock", 98, 20, 30, "114\r", 0, 44, '1'},
        {"sell all the land of an empty crowd", 100, 0, 30, "230\r", 310, 0, '2'},
    };
    play_trades(cases, price_7);
}

TEST_F(FarmingTest, BuyingScreen) {
    const auto typed = [&](const char* k) {
        fresh_keys();
        keys.type(k);
        play_until_wait(summer_market_with_100t, price_7);
    };
    typed("1");
    // The menu box has grown by a row and holds the question.
    expect_raised_box(54, 12, 24, 3);
    EXPECT_TEXT(55, 13, "? Сколько земли купить ?");
    EXPECT_TEXT(55, 15, "(макс. - 14га)");

    typed("115\r");
    EXPECT_TEXT(55, 13, "!У вас травы не хватает!");
    EXPECT_TEXT(65, 14, "15 ");

    // Back at the menu the maximum line stays until the next key.
    typed("115\rx");
    EXPECT_TEXT(55, 13, "[1]-купить / [2]-продать");
    EXPECT_TEXT(55, 14, "[0]-нафиг ничего не надо");
    EXPECT_TEXT(55, 15, "(макс. - 14га)");
}

TEST_F(FarmingTest, SellingMessagesFollowTheField) {
    struct Case {
        const char* keys;
        std::int32_t people, land;
        int col;                // where the message starts on row 14
        const char* on_row_14;  // up to column 80
        const char* on_row_15;  // carried on by the console
    } cases[] = {
        {"211\r", 20, 30, 68, "Чувакам негде", " будет жить !"},
        {"231\r", 20, 30, 68, "! А откуда у ", "вас столько?"},
        {"29\r", 25, 30, 67, "Чувакам негде ", "будет жить !"},
        {"299999\r", 20, 30, 70, "! А откуда ", "у вас столько?"},
        {"2\r", 20, 10, 66, "Чувакам негде б", "удет жить !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fresh_keys();
        keys.type(c.keys);
        play_until_wait(
            [&c] {
                game.people = c.people;
                game.land = c.land;
                summer_market();
            },
            price_7);
        EXPECT_TEXT(55, 13, "? Сколько земли продать?");
        EXPECT_TEXT(c.col, 14, c.on_row_14);
        EXPECT_EQ(c.col + glyphs(c.on_row_14), 81);
        EXPECT_TEXT(1, 15, c.on_row_15);
        EXPECT_EQ(where_x(), 1);
        EXPECT_EQ(where_y(), 16);  // the line was ended
    }
}

TEST_F(FarmingTest, OddMenuKeysRedrawTheEnlargedBox) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        fresh_keys();
        if (variant == 0) keys.type("5");
        if (variant == 1) keys.esc();
        if (variant == 2) keys.extended(80);
        play_until_wait(summer_market, price_7);
        expect_raised_box(54, 12, 24, 3);
        EXPECT_TEXT(55, 13, "[1]-купить / [2]-продать");
        EXPECT_TEXT(55, 14, "[0]-нафиг ничего не надо");
        EXPECT_EQ(text_at(55, 15, 24), std::string(24, ' '));
        EXPECT_EQ(game.last_key, 0);
    }
}

// ---------------------------------------------------------------- harvest

TEST_F(FarmingTest, HarvestScreen) {
    // The yield factor is drawn first: 4 + 3 of 4 = 7, then a bonus of 12
    // of the 100 t sown.
    ListedDraws draws{below(4, 3), below(100, 12)};
    keys.type("x");
    ASSERT_FALSE(run(
        [] {
            game.season = 4;
            game.sown = 100;
            game.last_key = 'q';
            harvest_phase();
        },
        draws));
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(screens_shown(), std::vector<std::string>{"pole.asc"});
    EXPECT_EQ(game.sown, 712);
    EXPECT_EQ(game.weed, 742);
    EXPECT_EQ(game.last_key, 'q');
    expect_raised_box(57, 2, 21, 1);
    EXPECT_TEXT(58, 3, "Собрано 712т. дури");
    // Shown in the colours in effect, with the box on light grey.
    EXPECT_EQ(attr_at(1, 1), 0x07);
    EXPECT_EQ(attr_at(77, 3), 0x77);
    EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(FarmingTest, HarvestYieldsFourToSevenTimesPlusABonus) {
    // Every factor of 4 + a draw of 4, with the least and the most bonus
    // of the 10 t sown.
    std::int32_t least = INT_MAX, most = INT_MIN;
    for (int factor = 0; factor < 4; ++factor)
        for (const int bonus : {0, 9}) {
            ListedDraws draws{below(4, factor), below(10, bonus)};
            fresh_keys();
            keys.type("x");
            ASSERT_FALSE(run(
                [] {
                    game.season = 4;
                    game.sown = 10;
                    harvest_phase();
                },
                draws));
            EXPECT_EQ(draws.left(), 0u);
            EXPECT_EQ(game.sown, (4 + factor) * 10 + bonus);
            least = std::min(least, game.sown.value());
            most = std::max(most, game.sown.value());
            EXPECT_EQ(game.weed, 30 + game.sown);
        }
    EXPECT_EQ(least, 40);
    EXPECT_EQ(most, 79);
}

TEST_F(FarmingTest, EmptyAndNegativeSowingsYieldNothing) {
    for (std::int32_t sown : {0, -5, -70000}) {
        SCOPED_TRACE(sown);
        fresh_keys();
        keys.type("x");
        // The yield and the bonus are drawn as for any sowing, the bonus
        // from a count of 0.
        ListedDraws draws{below(4, 3), below(0, 0)};
        ASSERT_FALSE(run(
            [sown] {
                set_colors(8, 7);
                game.season = 4;
                game.sown = sown;
                harvest_phase();
            },
            draws));
        EXPECT_EQ(game.sown, 0);
        EXPECT_EQ(game.weed, 30);
        EXPECT_TEXT(58, 3, "Собрано 0т. дури");
        EXPECT_EQ(draws.left(), 0u);
    }
}

TEST_F(FarmingTest, HarvestOnlyInAutumn) {
    expect_idle(
        harvest_phase, {{1, 1}, {1, 2}, {1, 3}}, [] { game.sown = 10; }, [] { EXPECT_EQ(game.sown, 10); });
}

// ------------------------------------------------------------- population

// The autumn count of a crowd of people given food, living on land.
void autumn_count(std::int32_t people, std::int32_t food, std::int32_t land) {
    game.season = 4;
    game.people = people;
    game.food_given = food;
    game.land = land;
    population_phase();
}

enum class Row { growth, growth_with_migrants, deaths, starvation, overthrow, nothing };

struct PopulationCase {
    std::int32_t people, food;
    Row row;
    std::int32_t count;             // of the first line's draw, the births or the deaths
    std::int32_t migrants_divisor;  // the migrants' count: the people after the births over it
    std::int32_t overthrow;         // 1 in how many after the deaths; 0 never
};

TEST_F(FarmingTest, PopulationRowsAtTheirBoundaries) {
    const PopulationCase cases[] = {
        {100, 1000, Row::nothing, 0, 0, 0},               // ration 100
        {100, 999, Row::growth_with_migrants, 12, 1, 0},  // 99
        {100, 260, Row::growth_with_migrants, 12, 1, 0},  // 26
        {100, 259, Row::growth_with_migrants, 9, 5, 0},   // 25
        {100, 200, Row::growth_with_migrants, 9, 5, 0},   // 20
        {100, 199, Row::growth_with_migrants, 7, 8, 0},   // 19
        {100, 160, Row::growth_with_migrants, 7, 8, 0},   // 16
        {100, 159, Row::growth_with_migrants, 6, 10, 0},  // 15
        {100, 130, Row::growth_with_migrants, 6, 10, 0},  // 13
        {100, 129, Row::growth, 5, 0, 0},                 // 12
        {100, 100, Row::growth, 5, 0, 0},                 // 10
        {100, 99, Row::deaths, 10, 0, 0},                 // 9
        {100, 80, Row::deaths, 10, 0, 0},                 // 8
        {100, 79, Row::starvation, 20, 0, 5},             // 7
        {100, 60, Row::starvation, 20, 0, 5},             // 6
        {100, 59, Row::starvation, 50, 0, 2},             // 5
        {100, 30, Row::starvation, 50, 0, 2},             // 3
        {100, 20, Row::starvation, 50, 0, 2},             // 2
        {100, 19, Row::overthrow, 0, 0, 0},               // 1
        {100, 0, Row::overthrow, 0, 0, 0},                // 0
        {3, 3, Row::growth, 0, 0, 0},                     // 10: 3 div 18 is 0, one birth
        {7, 20, Row::growth_with_migrants, 0, 1, 0},      // 28: 7 div 8 is 0, one birth
        {1, 6554, Row::starvation, 0, 0, 2},              // 65 540 cut to 16 bits: 4
        {1, 3277, Row::nothing, 0, 0, 0},                 // 32 770 cut to 16 bits: negative
        {-5, 10, Row::nothing, 0, 0, 0},                  // negative ration
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.people) + " people, " + std::to_string(c.food) + " t");
        // One run on the least and one on the most the first draw allows,
        // the ruler staying; after deaths that can overthrow, one run more
        // in which the crowd does.
        struct Run {
            std::int32_t first;
            bool overthrown;
        };
        std::vector<Run> runs;
        if (c.row == Row::nothing || c.row == Row::overthrow) {
            runs.push_back({0, c.row == Row::overthrow});
        } else {
            runs.push_back({0, false});
            if (c.count > 1) runs.push_back({c.count - 1, false});
            if (c.overthrow != 0) runs.push_back({0, true});
        }
        std::int32_t least = INT_MAX, most = INT_MIN;
        for (const Run& r : runs) {
            SCOPED_TRACE(testing::Message() << "first draw " << r.first << (r.overthrown ? ", overthrown" : ""));
            ListedDraws draws;
            std::int32_t migrants = 0;
            if (c.row != Row::nothing && c.row != Row::overthrow) {
                draws.then({below(c.count, r.first)});
                if (c.row == Row::growth_with_migrants) {
                    const std::int32_t pool = (c.people + r.first + 1) / c.migrants_divisor;
                    migrants = std::max(pool, 1);
                    draws.then({below(pool, migrants - 1)});
                }
                if (c.overthrow != 0) draws.then({below(c.overthrow, r.overthrown ? 1 : 0)});
            }
            fresh_keys();
            screens_shown().clear();
            keys.type("x");
            // What an overthrow needs: a key on its screen, an empty name
            // and a key on the hall of fame.
            keys.type("x\rx");
            const auto end = run([&c] { autumn_count(c.people, c.food, 1000); }, draws);
            EXPECT_EQ(draws.left(), 0u);
            const bool was_overthrown =
                std::find(screens_shown().begin(), screens_shown().end(), "otstoy.asc") != screens_shown().end();
            ASSERT_EQ(was_overthrown, r.overthrown);
            ASSERT_EQ(end.has_value(), was_overthrown);
            if (end) { EXPECT_EQ(end->code, 0); }
            if (c.row == Row::overthrow) continue;
            if (c.row == Row::nothing) {
                EXPECT_EQ(game.people, c.people);
                EXPECT_EQ(row_text(17), "                           │                             │");
                EXPECT_EQ(keys.keys_left(), 4u);  // no key awaited
                continue;
            }
            if (was_overthrown) continue;
            EXPECT_EQ(keys.keys_left(), 3u);
            const std::string line17 = text_at(29, 17, 29);
            std::int32_t first = 0;
            if (c.row == Row::growth || c.row == Row::growth_with_migrants) {
                const std::string head = "* Прирост населения ";
                ASSERT_EQ(line17.substr(0, head.size()), head) << screen_dump();
                first = std::stoi(line17.substr(head.size()));
                EXPECT_EQ(line17.substr(0, line17.find_last_not_of(' ') + 1), head + std::to_string(first) + " чел.");
                if (c.row == Row::growth_with_migrants) {
                    const std::string mhead = "* К вам мигрировало ";
                    const std::string line18 = text_at(29, 18, 29);
                    ASSERT_EQ(line18.substr(0, mhead.size()), mhead);
                    EXPECT_EQ(line18.substr(0, line18.find_last_not_of(' ') + 1),
                              mhead + std::to_string(migrants) + " чел.");
                } else {
                    EXPECT_EQ(text_at(29, 18, 28), std::string(28, ' '));
                }
                EXPECT_EQ(game.people, c.people + first + migrants);
            } else {
                const std::string head = c.row == Row::deaths ? "* Умерло " : "* От голода умерло ";
                ASSERT_EQ(line17.substr(0, head.size()), head) << screen_dump();
                first = std::stoi(line17.substr(head.size()));
                EXPECT_EQ(line17.substr(0, line17.find_last_not_of(' ') + 1), head + std::to_string(first) + " чел.");
                EXPECT_EQ(game.people, c.people - first);
            }
            EXPECT_EQ(first, r.first + 1);
            EXPECT_TRUE(attrs_are(29, 17, "*", grey_on_grey));
            least = std::min(least, first);
            most = std::max(most, first);
        }
        if (c.row == Row::overthrow || c.row == Row::nothing) continue;
        EXPECT_EQ(least, 1);
        EXPECT_EQ(most, std::max(c.count, 1));
    }
}

TEST_F(FarmingTest, PopulationBox) {
    keys.type("x");
    ASSERT_FALSE(run([] { autumn_count(100, 100, 1000); }));
    EXPECT_EQ(screens_shown(), std::vector<std::string>{"liv&dead.asc"});
    expect_raised_box(28, 16, 29, 2);
    EXPECT_EQ(attr_at(1, 1), 0x0F);             // the picture in white on black
    EXPECT_EQ(attr_at(57, 18), white_on_grey);  // the blank inside the box
    EXPECT_EQ(attr_at(59, 17), 0x0F);
    EXPECT_TRUE(attrs_are(29, 17, "* Прирост населения ", grey_on_grey));
}

TEST_F(FarmingTest, StarvingCrowdOverthrowsAtOnce) {
    for (std::int32_t food : {0, 19}) {
        SCOPED_TRACE(food);
        screens_shown().clear();
        play_until_wait([food] {
            game.season = 4;
            game.people = 100;
            game.food_given = food;
            population_phase();
        });
        // No text in the box and no key before the ending's own.
        EXPECT_EQ(screens_shown(), (std::vector<std::string>{"liv&dead.asc", "otstoy.asc"}));
        EXPECT_EQ(game.people, 100);
    }
}

TEST_F(FarmingTest, PopulationDrawOrder) {
    // 20 people given 100 t: births of 1 + a draw of 20 / 8, then migrants
    // of 1 + a draw of the people after the births.
    struct Growth {
        std::int32_t births, migrants;  // the draws
    };
    for (const Growth g : {Growth{0, 0}, Growth{1, 21}, Growth{0, 20}}) {
        SCOPED_TRACE(testing::Message() << "births " << g.births << ", migrants " << g.migrants);
        ListedDraws draws{below(2, g.births), below(20 + g.births + 1, g.migrants)};
        fresh_keys();
        keys.type("x");
        ASSERT_FALSE(run([] { autumn_count(20, 100, 1000); }, draws));
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(game.people, 20 + (g.births + 1) + (g.migrants + 1));
    }
    // 100 people given 30 t: 1 + a draw of 100 / 2 die, then the overthrow
    // is drawn, 1 of 2.
    for (const int overthrow : {0, 1}) {
        SCOPED_TRACE(overthrow);
        ListedDraws draws{below(50, 17), below(2, overthrow)};
        fresh_keys();
        keys.type("x");
        keys.type("x\rx");
        const auto end = run([] { autumn_count(100, 30, 1000); }, draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(end.has_value(), overthrow == 1);
        EXPECT_EQ(game.people, 100 - 18);
    }
}

TEST_F(FarmingTest, PeopleAreCutToTheLand) {
    struct Case {
        std::int32_t people, food, land, after;
    } cases[] = {
        {50, 500, 40, 40},  // nothing grows, the cut is silent
        {30, 300, 40, 30},
        {100, 100, 100, -1},  // births 1..5, all cut back
    };
    for (const auto& c : cases) {
        fresh_keys();
        keys.type("x");
        ASSERT_FALSE(run([&c] { autumn_count(c.people, c.food, c.land); }));
        EXPECT_EQ(game.people, c.after == -1 ? c.land : c.after);
    }
}

// With no people left there is no crowd to rule: the reign ends as an
// overthrow, with no division by zero.
TEST_F(FarmingTest, NoPeopleLeftIsAnOverthrow) {
    for (std::int32_t food : {0, 20}) {
        fresh_keys();
        keys.type("xx");  // the ending's screen and the hall of fame, no entry
        const auto end = run([food] {
            game.season = 4;
            game.people = 0;
            game.food_given = food;
            population_phase();
        });
        ASSERT_TRUE(end);
        EXPECT_EQ(end->code, 0);
        EXPECT_EQ(screens_shown(),
                  (std::vector<std::string>{"liv&dead.asc", "otstoy.asc", "enttop.asc", "topscore.asc"}));
    }
}

TEST_F(FarmingTest, PopulationOnlyInAutumn) {
    expect_idle(population_phase, {{1, 1}, {1, 2}, {1, 3}}, [] { game.food_given = 0; });
}

// ------------------------------------------------------- the whole year

TEST_F(FarmingTest, AFirstYearPlaysTheFarmingPhasesInOrder) {
    keys.type("x");     // the winter menu
    keys.type("20\r");  // feeding
    keys.type("10\r");  // sowing
    keys.type("x");     // harvest
    keys.type("x");     // population
    ASSERT_FALSE(run([] {
        for (int season = 1; season <= 4; ++season) {
            game.season = static_cast<std::uint8_t>(season);
            play_season_turn();
        }
    }));
    EXPECT_EQ(screens_shown(),
              (std::vector<std::string>{"main.asc", "man.asc", "traktor.asc", "pole.asc", "liv&dead.asc"}));
    EXPECT_EQ(game.food_given, 20);
    EXPECT_GE(game.sown, 40);
    EXPECT_EQ(game.weed, game.sown);
    EXPECT_EQ(game.people, 21);  // 20 div 18 gives exactly one birth
    EXPECT_EQ(keys.keys_left(), 0u);
}

}  // namespace
}  // namespace kel::test
