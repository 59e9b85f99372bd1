/*
 * Plays the islands dispute, the dragon and the terror attack with scripted keys and listed random
 * draws, then checks the game state and the text left on the screen. A test types its keys and
 * lists its draws first, then calls run with a lambda that sets the game fields and calls the
 * phase, so the state is in place just before the phase reads it. Where draws are listed, the
 * check that none is left shows that the phase took them all.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "listed_draws.h"
#include "phases/islands_dragon_terror.h"

namespace kel::test {
namespace {

class IslandsTest : public GameTest {
protected:
    // The dispute draws nothing.
    void play(std::int32_t relations) {
        ListedDraws no_draws;
        run(
            [&] {
                game.year = 24;
                game.season = 1;
                game.relations = relations;
                game.land = 100;
                game.nb_land = 60;
                game.bottles = 1;
                islands_phase();
            },
            no_draws);
    }
};

// '1' leaves the land alone, doubles the attitude and brings 20 bottles; '2' adds 200 of land and
// costs a fifth of the attitude; '0' adds 400 of land and halves the attitude.
TEST_F(IslandsTest, EachChoiceTradesLandAgainstTheNeighboursAttitude) {
    struct Case {
        char key;
        std::int32_t relations, relations_after;
        std::int32_t land_after, bottles_after;
        int row;
        std::string first_line;
    };
    // Shares are cut to whole numbers: under '2' a fifth of 4 is 0, so 4 stays, while 100 loses
    // 20; under '0' 99 becomes 49 and 1 becomes 0.
    const Case cases[] = {
        {'1', 49, 98, 100, 21, 19, "Эта акция сильно улучшила"},
        {'1', 50, 100, 100, 21, 19, "Эта акция сильно улучшила"},
        {'1', 0, 0, 100, 21, 19, "Эта акция сильно улучшила"},
        {'2', 4, 4, 300, 1, 20, "Синяки остались немного недовольны"},
        {'2', 100, 80, 300, 1, 20, "Синяки остались немного недовольны"},
        {'0', 1, 0, 500, 1, 20, "Синяки очень сильно разобиделись на такую мазу."},
        {'0', 99, 49, 500, 1, 20, "Синяки очень сильно разобиделись на такую мазу."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " at " << c.relations);
        // Emptied for each case, so that the comparison below sees the screens of this dispute
        // alone.
        screens_shown().clear();
        keys.type(std::string(1, c.key)).esc();
        play(c.relations);
        EXPECT_EQ(game.relations, c.relations_after);
        EXPECT_EQ(game.land, c.land_after);
        EXPECT_EQ(game.nb_land, 60);
        EXPECT_EQ(game.bottles, c.bottles_after);
        EXPECT_EQ(game.last_key, c.key);
        EXPECT_EQ(screens_shown(), std::vector<std::string>{"flags.asc"});
        EXPECT_EQ(row_text(c.row), " " + c.first_line);
        EXPECT_EQ(row_text(2), "    Возник политический спор о территориальной принадлежности");
        EXPECT_EQ(row_text(10), "[0]-послать всех и забрать острова себе");
    }
    // Checked after the loop, so it reads the screen left by the last case, the '0' at 99; the
    // other answers end with other text.
    EXPECT_EQ(row_text(22), " пъяным дебошем и мордобоем.");
}

// Four keys are read: the wrong one, one swallowed whatever it is, the '2' that answers and the
// Esc that closes. The first case makes the swallowed key a '2' as well: taken as an answer, it
// would leave one screen shown instead of two.
TEST_F(IslandsTest, AWrongKeyAndOneMoreRedrawTheDispute) {
    struct Case {
        std::string name;
        std::function<void(ScriptedBackend&)> wrong;
    };
    const Case cases[] = {
        {"Esc", [](ScriptedBackend& k) { k.esc().type("2"); }},
        {"letter", [](ScriptedBackend& k) { k.type("q").esc(); }},
        // The 0 of F1 is the wrong key, its scan code the key after it.
        {"F1", [](ScriptedBackend& k) { k.f1(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens_shown().clear();
        c.wrong(keys);
        keys.type("2").esc();
        play(50);
        EXPECT_EQ(screens_shown(), (std::vector<std::string>{"flags.asc", "flags.asc"}));
        // One gain of 200 and one loss of 50 / 5 = 10 show that the choice is applied once,
        // although the dispute was drawn twice.
        EXPECT_EQ(game.land, 300);
        EXPECT_EQ(game.relations, 40);
        EXPECT_EQ(game.last_key, '2');
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

class DragonTest : public GameTest {};

// The third is rounded towards zero before it is taken off: 2 loses 0, 300 loses 100, and a
// negative -9 loses -3, which leaves -6.
TEST_F(DragonTest, BurnsAThirdOfTheWeed) {
    for (const auto& [weed, left] : {std::pair{2, 2}, std::pair{300, 200}, std::pair{-9, -6}}) {
        SCOPED_TRACE(weed);
        keys.esc();
        ListedDraws draws{below(28, 1)};
        // The capture copies weed into an ordinary variable, because before C++20 a lambda cannot
        // capture a structured binding by its name.
        run(
            [&, weed = weed] {
                game.year = 32;
                game.weed = weed;
                game.nb_bottles = 200;
                game.last_key = '1';
                dragon_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(game.weed, left);
        EXPECT_EQ(game.nb_bottles, 200);
        // The Esc that closes the screen is not stored: last_key keeps the value set before the
        // phase.
        EXPECT_EQ(game.last_key, '1');
        EXPECT_EQ(row_text(1), "    Воздух!!! В наших краях появился дракон!");
        EXPECT_EQ(row_text(5), " мы, в свою очередь, утверждаем, что дракон - это их белая горячка.");
    }
}

class TerrorTest : public GameTest {};

TEST_F(TerrorTest, KillsAtLeastTwoAndUpToAnEighthPlusOne) {
    // The attack (1 of 30), then 2 killed plus a draw of an eighth of the
    // people: every draw that count allows.
    struct Case {
        std::int32_t people, count;
        std::set<std::int32_t> kills;
    };
    // For 40 people the count is 40 / 8 = 5, so the draw gives 0 to 4 and 2 to 6 are killed; 15 /
    // 8 is 1, which leaves only the draw 0 and exactly 2 killed.
    const Case cases[] = {{15, 1, {2}}, {16, 2, {2, 3}}, {40, 5, {2, 3, 4, 5, 6}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.people);
        std::set<std::int32_t> seen;
        for (int drawn = 0; drawn < c.count; ++drawn) {
            ListedDraws draws{below(30, 1), below(c.count, drawn)};
            keys.esc();
            run(
                [&] {
                    game.year = 15;
                    game.relations = 29;
                    game.people = c.people;
                    game.nb_people = 0;
                    terror_phase();
                },
                draws);
            EXPECT_EQ(draws.left(), 0u);
            seen.insert(c.people - game.people.value());
        }
        // Comparing whole sets catches a toll that is missing as well as one that should not
        // occur.
        EXPECT_EQ(seen, c.kills);
    }
}

TEST_F(TerrorTest, WritesTheToll) {
    // One person: the count 1 / 8 is 0, so 2 are killed.
    ListedDraws draws{below(30, 1), below(0, 0)};
    keys.esc();
    run(
        [&] {
            game.year = 60;
            game.relations = -2;
            game.people = 1;
            game.nb_people = -4;  // the punks' kills of a war
            game.last_key = '0';
            terror_phase();
        },
        draws);
    EXPECT_EQ(draws.left(), 0u);
    // The toll is not limited to the people there are: 1 - 2 leaves -1.
    EXPECT_EQ(game.people, -1);
    EXPECT_EQ(game.last_key, '0');
    EXPECT_EQ(row_text(5),
              std::string(9, ' ') + "Терористы взорвали спиртовую бомбу, начиненную осколками от бутылок.");
    EXPECT_EQ(row_text(6), std::string(9, ' ') + "2 чел. откинули копыта.");
    EXPECT_EQ(row_text(7),
              std::string(9, ' ') + "Ответственность за теракт взяла на себя организация \"Синее братство\".");
}

}  // namespace
}  // namespace kel::test
