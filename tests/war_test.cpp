/*
 * Plays turns of war against scripted keys and known seeds, then checks the losses, the treaty and
 * the report. The front phase works in steps: the enemy's losses, the crowd's, the punks' part,
 * then the check for a peace, each step starting from the numbers the one before left. A peace
 * draws a second picture over the report, so the fixture copies the page at each picture and the
 * tests read the report from that copy. Other tests cover the declaration of war, alone and
 * straight after a peace in the same turn.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "incident_seeds.h"
#include "model/random.h"
#include "phases/war.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

class WarFrontTest : public GameTest {
protected:
    // The hook records the name itself, because the tests still compare screens_shown(). It keeps
    // one copy of the page and replaces it at each picture: after a peace `front` is the report,
    // but while the war goes on it is the page from before the report, and the report must be read
    // with row_text.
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

    // With fewer than 20 people or fewer than 22 neighbours a loss is
    // exactly 1; this seed makes the other small draws give 0 too, so both
    // sides lose exactly one person in each case below.
    const std::uint32_t seed = seed_where([] { return random_below(3) == 0 && random_below(2) == 0; });

    // A turn at the front, at war with these crowds; `more` sets the rest.
    void fight(std::int32_t people, std::int32_t nb_people, std::uint32_t with_seed,
               const std::function<void()>& more) {
        // `more` runs after the crowds are set and before the phase, so it can add to these values
        // or replace them.
        run([&] {
            game.at_war = 1;
            game.people = people;
            game.nb_people = nb_people;
            more();
            war_front_phase();
        }, with_seed);
    }
};

// How a war ended: the land after the treaty and its text on rows 20 to 22
// from column 30.
struct Peace {
    std::int32_t land, nb_land;
    std::string line20, line21, line22;
};

// Counts characters, not bytes, since text_at is given its length in cells. UTF-8 continuation
// bytes have 10 as their top two bits and are skipped: "2га" is five bytes and counts as 3.
int glyphs(std::string_view utf8) {
    int n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST_F(WarFrontTest, EndsOnlyWhenOneSideHasMoreThanThreeTimesThePeopleOfTheOther) {
    // Both treaties fit a fifth of the loser's land, rounded down: 14 / 5 = 2 makes 12 and 62, 60
    // / 5 = 12 makes 26 and 48.
    const Peace we_capitulate{12, 62, "У бухариков большой численный перевес.",
                              "Нам пришлось подписать капитуляцию", "и отдать им 2га земли."};
    const Peace they_capitulate{26, 48, "Мы завалили бухариков.", "Они подписали капитуляцию",
                                "и отдали нам 12га земли."};
    struct Case {
        std::int32_t people, nb_people;  // after the losses of both sides
        const Peace* peace;              // none while the war goes on
    };
    // Each pair stands on either side of the limit: 30 is exactly three times 10 and the war goes
    // on, 31 is more and ends it.
    const Case cases[] = {{10, 30, nullptr}, {10, 31, &we_capitulate},
                          {30, 10, nullptr}, {31, 10, &they_capitulate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.people << " against " << c.nb_people);
        screens_shown().clear();
        keys.type("x").type("y");
        // Counted after typing and compared as a difference, so a key left unread by an earlier
        // case does not matter.
        const auto before = keys.keys_left();
        // One more on each side than the case names, because the seed costs each side exactly one.
        // The mood of 50 keeps offended punks out of the fight.
        fight(c.people + 1, c.nb_people + 1, seed, [] {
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
            // The relations gain 12 whichever side gave in: 95 + 12 = 107.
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
    keys.type("x").type("y");
    // Any seed would do for the first two losses: 15 / 10 = 1 and 4 / 11 = 0 both force a loss of
    // 1, leaving 14 against 4 before the punks strike.
    fight(15, 5, 77, [] {
        game.has_punks = 1;
        game.punk_upkeep = 10;
        game.punk_mood = 0;  // staying punks fight whatever their mood
        game.nb_land = 60;
    });
    // Counted from the 4 neighbours left after their first loss. Ten punks kill 11 to 20, and this
    // is not capped by the number left, so the enemy ends between -7 and -16.
    const std::int32_t kills = (4 - game.nb_people).value();
    EXPECT_GE(kills, 11);
    EXPECT_LE(kills, 20);
    EXPECT_LT(game.nb_people, 0);
    EXPECT_EQ(game.people, 14);
    ASSERT_EQ(front.size(), 25u);
    EXPECT_EQ(front[3], std::string(16, ' ') + "Нам помогают панки! они замочили " + std::to_string(kills) + " врагов!");
    EXPECT_EQ(game.at_war, 0);
    EXPECT_EQ(game.land, 42);
    EXPECT_EQ(text_at(30, 20, 22), "Мы завалили бухариков.");
}

TEST_F(WarFrontTest, PunksKillsSpanTheirSizePlusOneToTwiceIt) {
    std::set<std::int32_t> kills;
    for (std::uint32_t s = 1; s <= 200; ++s) {
        keys.type("x").type("y");
        // Crowds this large and equal stay far from the threefold limit, so no peace comes and the
        // report is still on the page to be read below.
        fight(1000, 1000, s, [] {
            game.has_punks = 1;
            game.punk_upkeep = 3;
        });
        // Before the punks: the enemy lost 1..100, the crowd less than 91.
        kills.insert(std::stoi(text_at(50, 4, 3)));
    }
    EXPECT_EQ(kills, (std::set<std::int32_t>{4, 5, 6}));
}

TEST_F(WarFrontTest, OffendedPunksStrikeBelowMood35AndCanTakeTheLastPerson) {
    // The two moods on either side of the limit: 34 strikes, 35 does not.
    for (const std::int32_t mood : {34, 35}) {
        SCOPED_TRACE(mood);
        keys.type("x").type("y");
        // The crowd's own loss is capped at people - 1, here 0, so the front alone cannot take the
        // last person. The offended punks have no such cap: 1 / 10 is 0, which still makes a loss
        // of 1.
        fight(1, 100, 5, [&] {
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
    keys.type("x").type("y");
    // The enemy's loss of at least 1 is cut to the 0 people it has. Ours has no such luck: 0 / 11
    // is 0, so the loss is 1 and 99 remain.
    fight(100, 0, 9, [] { game.punk_mood = 80; });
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
    // of the crowd. The draws are replayed for each seed.
    struct Case {
        const char* name;
        std::int32_t people, nb_people, punk_mood;
    };
    // Both pairs end the war for every seed, which the copied report needs. At worst 991 people
    // face 109 neighbours, or 99 face 990, both beyond three times. The 110 also shows which
    // number is used: before the loss 110 / 11 is 10, after it at most 109 / 11 = 9.
    const Case cases[] = {
        {"they capitulate", 1000, 110, 50},
        {"the offended punks strike", 100, 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t s = 1; s <= 150; ++s) {
            SCOPED_TRACE(s);
            seed_random(s);
            std::int32_t people = c.people, nb = c.nb_people;
            // The replay follows the phase's order of draws: the enemy, the crowd, then the punks.
            // Swapping two of them would give different numbers from the same seed.
            std::int32_t e = random_below(people / 10) + 1;
            if (e > nb) e = nb;
            nb -= e;
            std::int32_t o = random_below(nb / 11) + 1;
            // Leaves at least one person after the front's losses.
            if (o > people - 1) o = people - 1;
            people -= o;
            std::string punks_row;
            if (c.punk_mood < 35) {
                // Drawn from the crowd already reduced: 100 people who lost 40 give 60 / 10 = 6,
                // so the punks take 1 to 6, not 1 to 10.
                const std::int32_t k = random_below(people / 10) + 1;
                people -= k;
                punks_row = std::string(16, ' ') + "Обидевшиеся на нас панки замочили " +
                            std::to_string(k) + " наших";
            }
            // A fresh script for each run, so no keys carry over between the 300 runs.
            keys = ScriptedBackend{};
            keys.type("x").type("y");
            fight(c.people, c.nb_people, s, [&] { game.punk_mood = c.punk_mood; });
            ASSERT_EQ(front.size(), 25u);
            EXPECT_EQ(front[1], std::string(14, ' ') + "Потери врага: " + std::to_string(e));
            EXPECT_EQ(front[2], std::string(14, ' ') + "Наши потери: " + std::to_string(o));
            EXPECT_EQ(front[3], punks_row);
            EXPECT_EQ(game.nb_people, nb);
            EXPECT_EQ(game.people, people);
            EXPECT_EQ(game.at_war, 0);
        }
    }
}

class WarDeclarationTest : public GameTest {};

TEST_F(WarDeclarationTest, TheFirstStrikeTakesUpToANinthOfThePeopleUnseen) {
    const auto seed = seed_where([] { return random_below(10) == 1; });
    seed_random(seed);
    random_below(10);
    // A ninth of 90 is 10, so the strike takes 0 to 9 people and may take none.
    const std::int32_t strike = random_below(90 / 9);
    keys.esc();
    run([] {
        game.year = 17;
        game.season = 3;
        game.people = 90;
        game.nb_people = 91;
        game.relations = 10;
        game.last_key = '5';
        war_declaration_phase();
    }, seed);
    EXPECT_EQ(game.at_war, 1);
    EXPECT_EQ(game.people, 90 - strike);
    EXPECT_EQ(game.last_key, '5');
    EXPECT_EQ(row_text(2), std::string(29, ' ') + "Соседи объявили нам войну!!!");
    // The strike is not reported: nothing may stand below the announcement.
    for (int r = 3; r <= 25; ++r) EXPECT_EQ(row_text(r), "") << r;
}

TEST_F(WarDeclarationTest, TheFirstStrikeSpansNoneToANinthLessOne) {
    struct Case {
        std::int32_t people;
        std::set<std::int32_t> strikes;
    };
    // With 8 people 8 / 9 is 0 and the strike can only be 0; with 90 all ten values from 0 to 9
    // must be seen.
    const Case cases[] = {{8, {0}}, {90, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.people);
        std::set<std::int32_t> seen;
        int wars = 0;
        for (std::uint32_t s = 1; wars < 300; ++s) {
            seed_random(s);
            // Seeds without a declaration are passed over before a key is queued, and only wars
            // count towards the 300.
            if (random_below(10) != 1) continue;
            ++wars;
            keys.type("x");
            run([&] {
                game.year = 17;
                game.people = c.people;
                game.nb_people = c.people + 1;
                game.relations = 10;
                war_declaration_phase();
            }, s);
            ASSERT_EQ(game.at_war, 1);
            seen.insert((c.people - game.people).value());
        }
        EXPECT_EQ(seen, c.strikes);
    }
}

TEST_F(WarDeclarationTest, ACapitulationInWinterCanBeFollowedByANewWarInTheSameTurn) {
    // The crowd capitulates (11 people against 32, both lose one), the +12
    // leaves relations at 14, and the declaration's draw comes up.
    const auto seed = seed_where([] {
        // The enemy's loss: 11 / 10 = 1, so the result is 0 anyway, but the draw must be spent.
        // The next, below 31 / 11 = 2, has to be 0 for the crowd to lose just one and stand at 10
        // against 31.
        random_below(1);
        return random_below(2) == 0 && random_below(10) == 1;
    });
    // One key each for the report, the treaty and the declaration.
    keys.type("x").type("y").type("z");
    run([] {
        game.year = 17;
        game.at_war = 1;
        game.people = 11;
        game.nb_people = 32;
        game.relations = 2;
        game.punk_mood = 50;
        // The order matters: the front phase clears at_war and lifts the relations from 2 to 14,
        // and the declaration then starts from that peace.
        war_front_phase();
        war_declaration_phase();
    }, seed);
    EXPECT_EQ(screens_shown(), (std::vector<std::string>{"front.asc", "znamya.asc", "tank.asc"}));
    EXPECT_EQ(game.at_war, 1);
    EXPECT_EQ(game.relations, 14);
}

}  // namespace
}  // namespace kel::test
