#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "listed_draws.h"
#include "phases/war.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

class WarFrontTest : public GameTest {
protected:
    WarFrontTest() {
        // The front report's rows as they stood when the next picture came.
        on_screen_shown = [this](const std::string& name) {
            screens_shown().push_back(name);
            front.clear();
            for (int r = 1; r <= 25; ++r) front.push_back(row_text(r));
        };
    }
    // front[r - 1] is row r of the page before the last picture was drawn.
    std::vector<std::string> front;

    // A turn at the front, at war with these crowds; `more` sets the rest.
    // The draws: the enemy's losses (1 + a draw of a tenth of our people),
    // ours (1 + a draw of an eleventh of the neighbours left), then the
    // punks' kills when they fight.
    void fight(std::int32_t people, std::int32_t nb_people, ListedDraws draws, const std::function<void()>& more) {
        run(
            [&] {
                game.at_war = 1;
                game.people = people;
                game.nb_people = nb_people;
                more();
                war_front_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
    }
};

// How a war ended: the land after the treaty and its text on rows 20 to 22
// from column 30.
struct Peace {
    std::int32_t land, nb_land;
    std::string line20, line21, line22;
};

int glyphs(std::string_view utf8) {
    int n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST_F(WarFrontTest, EndsOnlyWhenOneSideHasMoreThanThreeTimesThePeopleOfTheOther) {
    const Peace we_capitulate{12, 62, "У бухариков большой численный перевес.", "Нам пришлось подписать капитуляцию",
                              "и отдать им 2га земли."};
    const Peace they_capitulate{26, 48, "Мы завалили бухариков.", "Они подписали капитуляцию",
                                "и отдали нам 12га земли."};
    // Both sides lose exactly one person: each loss draws 0 of its count.
    struct Case {
        std::int32_t people, nb_people;  // after the losses of both sides
        const Peace* peace;              // none while the war goes on
        std::int32_t enemy_count, our_count;
    };
    const Case cases[] = {{10, 30, nullptr, 1, 2},
                          {10, 31, &we_capitulate, 1, 2},
                          {30, 10, nullptr, 3, 0},
                          {31, 10, &they_capitulate, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.people << " against " << c.nb_people);
        screens_shown().clear();
        keys.type("x").type("y");
        const auto before = keys.keys_left();
        fight(c.people + 1, c.nb_people + 1, ListedDraws{below(c.enemy_count, 0), below(c.our_count, 0)}, [] {
            game.year = 30;
            game.land = 14;
            game.nb_land = 60;
            game.relations = 95;
            game.punk_mood = 50;
            game.last_key = '7';
        });
        EXPECT_EQ(game.people, c.people);
        EXPECT_EQ(game.nb_people, c.nb_people);
        EXPECT_EQ(before - keys.keys_left(), c.peace ? 2u : 1u);
        // Both waits are notices: the key before the report stays.
        EXPECT_EQ(game.last_key, '7');
        if (!c.peace) {
            EXPECT_EQ(game.at_war, 1);
            EXPECT_EQ(screens_shown(), std::vector<std::string>{"front.asc"});
            EXPECT_EQ(row_text(1), std::string(9, ' ') + "Фронтовые сводки:");
            EXPECT_EQ(row_text(2), std::string(14, ' ') + "Потери врага: 1");
            EXPECT_EQ(row_text(3), std::string(14, ' ') + "Наши потери: 1");
            EXPECT_EQ(row_text(4), "");
            EXPECT_EQ(game.relations, 95);
            EXPECT_EQ(game.land, 14);
        } else {
            const Peace& p = *c.peace;
            EXPECT_EQ(game.at_war, 0);
            EXPECT_EQ(screens_shown(), (std::vector<std::string>{"front.asc", "znamya.asc"}));
            EXPECT_EQ(game.relations, 107);
            EXPECT_EQ(game.land, p.land);
            EXPECT_EQ(game.nb_land, p.nb_land);
            EXPECT_EQ(text_at(30, 20, glyphs(p.line20)), p.line20);
            EXPECT_EQ(text_at(30, 21, glyphs(p.line21)), p.line21);
            EXPECT_EQ(row_text(22), std::string(29, ' ') + p.line22);
        }
    }
}

TEST_F(WarFrontTest, StayingPunksCanTakeTheEnemyBelowZeroAndWinTheWar) {
    // The enemy loses 1 (0 of 1), we lose 1 (0 of 0), and the 10 punks
    // kill 11 + 9 of 10.
    keys.type("x").type("y");
    fight(15, 5, ListedDraws{below(1, 0), below(0, 0), below(10, 9)}, [] {
        game.has_punks = 1;
        game.punk_upkeep = 10;
        game.punk_mood = 0;  // staying punks fight whatever their mood
        game.nb_land = 60;
    });
    const std::int32_t kills = (4 - game.nb_people).value();
    EXPECT_EQ(kills, 20);
    EXPECT_EQ(game.nb_people, -16);
    EXPECT_EQ(game.people, 14);
    ASSERT_EQ(front.size(), 25u);
    EXPECT_EQ(front[3],
              std::string(16, ' ') + "Нам помогают панки! они замочили " + std::to_string(kills) + " врагов!");
    EXPECT_EQ(game.at_war, 0);
    EXPECT_EQ(game.land, 42);
    EXPECT_EQ(text_at(30, 20, 22), "Мы завалили бухариков.");
}

TEST_F(WarFrontTest, PunksKillsSpanTheirSizePlusOneToTwiceIt) {
    // 1000 against 1000: the enemy loses 1 + a draw of 100, the crowd
    // 1 + a draw of what is left over 11; then the 3 punks kill 4 + a draw
    // of 3.
    struct Case {
        std::int32_t enemy_draw, our_count, our_draw, punk_draw;
    };
    std::set<std::int32_t> kills;
    for (const Case c : {Case{99, 81, 0, 0}, Case{0, 90, 89, 1}, Case{49, 86, 40, 2}}) {
        keys.type("x").type("y");
        fight(1000, 1000, ListedDraws{below(100, c.enemy_draw), below(c.our_count, c.our_draw), below(3, c.punk_draw)},
              [] {
                  game.has_punks = 1;
                  game.punk_upkeep = 3;
              });
        kills.insert(std::stoi(text_at(50, 4, 3)));
    }
    EXPECT_EQ(kills, (std::set<std::int32_t>{4, 5, 6}));
}

TEST_F(WarFrontTest, OffendedPunksStrikeBelowMood35AndCanTakeTheLastPerson) {
    // The enemy loses 1 (0 of 0); our 5 of 9 is cut to 0, as the crowd
    // keeps one person; the offended punks then kill 1 (0 of 0).
    for (const std::int32_t mood : {34, 35}) {
        SCOPED_TRACE(mood);
        keys.type("x").type("y");
        ListedDraws draws{below(0, 0), below(9, 5)};
        if (mood < 35) draws.then({below(0, 0)});
        fight(1, 100, draws, [&] {
            game.land = 14;
            game.punk_mood = mood;
        });
        ASSERT_EQ(front.size(), 25u);
        EXPECT_EQ(front[1], std::string(14, ' ') + "Потери врага: 1");
        EXPECT_EQ(front[2], std::string(14, ' ') + "Наши потери: 0");
        if (mood == 34) {
            EXPECT_EQ(game.people, 0);
            EXPECT_EQ(front[3], std::string(16, ' ') + "Обидевшиеся на нас панки замочили 1 наших");
        } else {
            EXPECT_EQ(game.people, 1);
            EXPECT_EQ(front[3], "");
        }
        // 1 or 0 people against 99: the crowd capitulates either way.
        EXPECT_EQ(game.at_war, 0);
        EXPECT_EQ(game.land, 12);
    }
}

TEST_F(WarFrontTest, TheEnemyNeverLosesMoreThanItHas) {
    // The enemy's 1 + 9 of 10 is cut to the 0 it has; we lose 1 (0 of 0).
    keys.type("x").type("y");
    fight(100, 0, ListedDraws{below(10, 9), below(0, 0)}, [] { game.punk_mood = 80; });
    ASSERT_EQ(front.size(), 25u);
    EXPECT_EQ(front[1], std::string(14, ' ') + "Потери врага: 0");
    EXPECT_EQ(game.nb_people, 0);
    EXPECT_EQ(game.people, 99);
    // Nobody left against 99: the neighbours capitulate.
    EXPECT_EQ(game.at_war, 0);
    EXPECT_EQ(game.nb_land, 48);
}

TEST_F(WarFrontTest, EachLossIsDrawnFromWhatTheStepBeforeLeft) {
    // Our losses count the neighbours left after theirs, the offended punks
    // the crowd left after its own losses; the enemy's losses count a tenth
    // of the crowd. A count taken from the stocks before the step would not
    // be the one listed.
    struct Case {
        const char* name;
        std::int32_t people, nb_people, punk_mood;
        std::vector<Listed> draws;
        std::int32_t enemy_lost, we_lost, punks_killed;  // punks_killed -1: no offended punks
        std::int32_t people_after, nb_people_after;
    };
    const Case cases[] = {
        // 1000 and 110: the enemy loses 100 (99 of 100), leaving 10, so our
        // count is 10 / 11 = 0.
        {"they capitulate", 1000, 110, 50, {below(100, 99), below(0, 0)}, 100, 1, -1, 999, 10},
        {"they capitulate, fewer dead", 1000, 110, 50, {below(100, 0), below(9, 8)}, 1, 9, -1, 991, 109},
        // 100 and 1000: the enemy loses 10 (9 of 10), leaving 990, so we lose
        // 90 (89 of 90); the 10 left give the punks a count of 1.
        {"the offended punks strike", 100, 1000, 0, {below(10, 9), below(90, 89), below(1, 0)}, 10, 90, 1, 9, 990},
        {"the offended punks strike harder", 100, 1000, 0, {below(10, 0), below(90, 0), below(9, 8)}, 1, 1, 9, 90, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keys = ScriptedBackend{};
        keys.type("x").type("y");
        fight(c.people, c.nb_people, ListedDraws(c.draws), [&] { game.punk_mood = c.punk_mood; });
        ASSERT_EQ(front.size(), 25u);
        EXPECT_EQ(front[1], std::string(14, ' ') + "Потери врага: " + std::to_string(c.enemy_lost));
        EXPECT_EQ(front[2], std::string(14, ' ') + "Наши потери: " + std::to_string(c.we_lost));
        EXPECT_EQ(front[3], c.punks_killed < 0 ? std::string()
                                               : std::string(16, ' ') + "Обидевшиеся на нас панки замочили " +
                                                     std::to_string(c.punks_killed) + " наших");
        EXPECT_EQ(game.nb_people, c.nb_people_after);
        EXPECT_EQ(game.people, c.people_after);
        EXPECT_EQ(game.at_war, 0);
    }
}

class WarDeclarationTest : public GameTest {};

TEST_F(WarDeclarationTest, TheFirstStrikeTakesUpToANinthOfThePeopleUnseen) {
    // War (1 of 10), and the strike takes 9 of 90 / 9.
    ListedDraws draws{below(10, 1), below(10, 9)};
    const std::int32_t strike = 9;
    keys.esc();
    run(
        [] {
            game.year = 17;
            game.season = 3;
            game.people = 90;
            game.nb_people = 91;
            game.relations = 10;
            game.last_key = '5';
            war_declaration_phase();
        },
        draws);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(game.at_war, 1);
    EXPECT_EQ(game.people, 90 - strike);
    EXPECT_EQ(game.last_key, '5');
    EXPECT_EQ(row_text(2), std::string(29, ' ') + "Соседи объявили нам войну!!!");
    for (int r = 3; r <= 25; ++r) EXPECT_EQ(row_text(r), "") << r;
}

TEST_F(WarDeclarationTest, TheFirstStrikeSpansNoneToANinthLessOne) {
    // Every draw of the strike's count, a ninth of the people.
    struct Case {
        std::int32_t people, count;
        std::set<std::int32_t> strikes;
    };
    const Case cases[] = {{8, 0, {0}}, {90, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.people);
        std::set<std::int32_t> seen;
        for (int drawn = 0; drawn < std::max(c.count, 1); ++drawn) {
            ListedDraws draws{below(10, 1), below(c.count, drawn)};
            keys.type("x");
            run(
                [&] {
                    game.year = 17;
                    game.people = c.people;
                    game.nb_people = c.people + 1;
                    game.relations = 10;
                    war_declaration_phase();
                },
                draws);
            EXPECT_EQ(draws.left(), 0u);
            ASSERT_EQ(game.at_war, 1);
            seen.insert(c.people - game.people.value());
        }
        EXPECT_EQ(seen, c.strikes);
    }
}

TEST_F(WarDeclarationTest, ACapitulationInWinterCanBeFollowedByANewWarInTheSameTurn) {
    // The crowd capitulates (11 people against 32, both lose one: 0 of 1
    // and 0 of 2), the +12 leaves relations at 14, and the declaration's
    // draw comes up (1 of 10); its strike takes 0 of 10 / 9.
    ListedDraws draws{below(1, 0), below(2, 0), below(10, 1), below(1, 0)};
    keys.type("x").type("y").type("z");
    run(
        [] {
            game.year = 17;
            game.at_war = 1;
            game.people = 11;
            game.nb_people = 32;
            game.relations = 2;
            game.punk_mood = 50;
            war_front_phase();
            war_declaration_phase();
        },
        draws);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(screens_shown(), (std::vector<std::string>{"front.asc", "znamya.asc", "tank.asc"}));
    EXPECT_EQ(game.at_war, 1);
    EXPECT_EQ(game.relations, 14);
}

}  // namespace
}  // namespace kel::test
