/*
 * Checks update_status by setting figures in the game state, calling it and reading the state
 * back. It must raise the population to at least 1 and pick one of six titles from it, pull stocks
 * and attitudes into range, and move the title held before the call into prev_status. Each table
 * row gets its own run call, so that it starts from a new game. Titles are compared after
 * conversion from CP866 to UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/cp866.h"
#include "economy/status.h"
#include "harness.h"
#include "model/game_state.h"

namespace kel::test {
namespace {

class StatusTest : public GameTest {};

TEST_F(StatusTest, TitleByPeopleAtEveryThreshold) {
    struct Case {
        std::int32_t people, want_people;
        const char* title;
    };
    // Both sides of each boundary are listed, such as 400 and 401; -7 and 0 are raised to 1.
    const Case cases[] = {
        {-7, 1, "Сам по себе"},      {0, 1, "Сам по себе"},       {1, 1, "Сам по себе"},
        {2, 2, "Деревня    "},       {55, 55, "Деревня    "},     {56, 56, "Поселок    "},
        {400, 400, "Поселок    "},   {401, 401, "Город      "},   {1200, 1200, "Город      "},
        {1201, 1201, "Княжество  "}, {5000, 5000, "Княжество  "}, {5001, 5001, "Государство"},
    };
    for (const auto& c : cases) {
        run([&] {
            game.people = c.people;
            update_status();
        });
        EXPECT_EQ(game.people, c.want_people) << c.people;
        EXPECT_EQ(cp866_to_utf8(game.status), c.title) << c.people;
        // In CP866 a letter is one byte, so 11 bytes are 11 characters, padding included.
        EXPECT_EQ(game.status.size(), 11u) << c.people;
        // The title before the call was the new game's village.
        EXPECT_EQ(cp866_to_utf8(game.prev_status), "Деревня    ") << c.people;
    }
}

TEST_F(StatusTest, StocksAndAttitudesAreBroughtIntoRange) {
    struct Case {
        std::int32_t weed, land, relations, punk_mood;
        std::int32_t want_weed, want_land, want_relations, want_punk_mood;
    };
    // Relations and mood are held to 0..100; weed and land are lifted to 0 when below it.
    const Case cases[] = {
        {-1, -5, 111, -9, 0, 0, 100, 0},
        {0, 0, 100, 0, 0, 0, 100, 0},
        {7, 9, -9, 111, 7, 9, 0, 100},
        {5, 3, 101, -1, 5, 3, 100, 0},
    };
    for (const auto& c : cases) {
        run([&] {
            game.weed = c.weed;
            game.land = c.land;
            game.relations = c.relations;
            game.punk_mood = c.punk_mood;
            game.bottles = -4;
            update_status();
        });
        EXPECT_EQ(game.weed, c.want_weed);
        EXPECT_EQ(game.land, c.want_land);
        EXPECT_EQ(game.relations, c.want_relations);
        EXPECT_EQ(game.punk_mood, c.want_punk_mood);
        EXPECT_EQ(game.bottles, -4);  // bottles are left alone
    }
}

TEST_F(StatusTest, PreviousTitleFollowsTheCalls) {
    run([] {
        game.people = 500;
        update_status();
        EXPECT_EQ(cp866_to_utf8(game.prev_status), "Деревня    ");
        EXPECT_EQ(cp866_to_utf8(game.status), "Город      ");
        // The population is the same, yet the previous title is overwritten: it follows the calls,
        // not the changes of title.
        update_status();
        EXPECT_EQ(game.prev_status, game.status);
        game.people = 2;
        update_status();
        EXPECT_EQ(cp866_to_utf8(game.prev_status), "Город      ");
        EXPECT_EQ(cp866_to_utf8(game.status), "Деревня    ");
    });
}

}  // namespace
}  // namespace kel::test
