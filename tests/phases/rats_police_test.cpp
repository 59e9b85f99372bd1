/*
 * Checks the summer rats, the police raid and the police roof, both when each phase may run and
 * what it then does. The guard tests hand tables of states and draws to check_guards, which also
 * counts the draws of a skipped phase and so pins down the order of the guard's conditions. The
 * other tests fix each draw, run the phase on a prepared state and compare the game fields, the
 * screen text and the unread keys. The roof's offer and its lapse share has_protection and the
 * bottles, and the last test plays them one after the other.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/console.h"
#include "harness.h"
#include "model/game_state.h"
#include "phase_guard_cases.h"
#include "phases/rats_police.h"

namespace kel::test {
namespace {

class RatsPoliceTest : public PhaseTest {};

// The returned lambda copies its arguments because it is called later, inside run, when this
// function has long returned.
std::function<void()> year_season(int year, int season) {
    return [=] {
        game.year = static_cast<std::uint8_t>(year);
        game.season = static_cast<std::uint8_t>(season);
    };
}

// Year and season are tested before the draw: a wrong one skips the phase with no draw made. This
// matters because an extra draw would shift the numbers that later phases get from the same
// generator.
TEST_F(RatsPoliceTest, SummerRatsGuardTestsInOrder) {
    // The last number of a case is compared only when the phase is skipped; for a case that runs
    // it has no effect.
    check_guards(summer_rats_phase, "rat.asc", " ",
                 {
                     {"year 1, no draw", year_season(1, 3), {}, false, 0},
                     {"spring, no draw", year_season(5, 2), {}, false, 0},
                     {"autumn, no draw", year_season(5, 4), {}, false, 0},
                     {"year 2, draw not 1", year_season(2, 3), {below(8, 0)}, false, 1},
                     {"year 2", year_season(2, 3), {below(8, 1)}, true, 1},
                     {"year 255", year_season(255, 3), {below(8, 1)}, true, 1},
                 });
}

TEST_F(RatsPoliceTest, SummerRatsEatHalfOrAQuarter) {
    struct Case {
        const char* name;
        // squad_draw is used only when squad is 1; the cases without a squad fill it with a 1 that
        // is not listed as a draw.
        int sown, squad, squad_draw, sown_after, draws;
        const char* line20;
        const char* line21;
    };
    const char* half = "      * Половину посева сожрал крыс!";
    const char* quarter = "      * Всего четверть посева сожрал крыс!";
    const char* trying = "      * (Отряд старается)";
    // The two shares round differently. After a half, 9 / 2 = 4 t stay, so 5 are eaten and a
    // single tonne is lost. After a quarter, 9 / 4 = 2 t are eaten and 7 stay, so a single tonne
    // survives.
    const Case cases[] = {
        // Without a squad there is no second draw.
        {"no squad, 9", 9, 0, 1, 4, 1, half, ""},           {"no squad, 1", 1, 0, 1, 0, 1, half, ""},
        {"squad holds, 9", 9, 1, 1, 7, 2, quarter, trying}, {"squad holds, 1", 1, 1, 1, 1, 2, quarter, trying},
        {"squad fails, 9", 9, 1, 0, 4, 2, half, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rats (1 of 8), then the squad's chance of 2 when there is one.
        ListedDraws draws{below(8, 1)};
        if (c.squad) draws.then({below(2, c.squad_draw)});
        fresh_keys().type("1");
        run(
            [&] {
                game.year = 2;
                game.season = 3;
                game.sown = c.sown;
                game.has_rat_squad = static_cast<std::uint8_t>(c.squad);
                game.last_key = 'z';
                summer_rats_phase();
            },
            draws);
        EXPECT_EQ(row_text(20), c.line20);
        // The line about the squad appears only when it holds the rats; a squad that fails leaves
        // this row blank, as if there were none.
        EXPECT_EQ(row_text(21), c.line21);
        EXPECT_EQ(game.sown, c.sown_after);
        EXPECT_EQ(draws.made(), static_cast<std::size_t>(c.draws));
        EXPECT_EQ(draws.left(), 0u);
        // The key that closes the screen is read, as keys_left shows, but not stored in last_key.
        EXPECT_EQ(game.last_key, 'z');
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

// Season comes first here, while year_season and offer_state take the year first. All are plain
// ints, so swapped arguments would compile without a warning.
std::function<void()> police_state(int season, int year, int protection, int revolution) {
    return [=] {
        game.season = static_cast<std::uint8_t>(season);
        game.year = static_cast<std::uint8_t>(year);
        game.has_protection = static_cast<std::uint8_t>(protection);
        game.revolution_won = static_cast<std::uint8_t>(revolution);
    };
}

TEST_F(RatsPoliceTest, PoliceRaidGuardTestsInOrder) {
    // The order is season, year, draw, then the two flags. The draw's count is (100 - year) / 4,
    // so the raid grows likelier with time: 89 / 4 = 22 in year 11 and 8 / 4 = 2 in year 92. Year
    // 255 gives -155, taken as 65381, and a quarter of that is 16345. Season 5 passes because only
    // winter is turned away.
    std::vector<GuardCase> cases = {
        {"winter, no draw", police_state(1, 50, 0, 0), {}, false, 0},
        {"year 10, no draw", police_state(2, 10, 0, 0), {}, false, 0},
        {"year 11, draw not 1", police_state(2, 11, 0, 0), {below(22, 0)}, false, 1},
        // The draw comes before the two flags.
        {"protected, drawn first", police_state(3, 11, 1, 0), {below(22, 1)}, false, 1},
        {"after the revolution, drawn first", police_state(4, 11, 0, 1), {below(22, 1)}, false, 1},
        {"year 11 spring, one in 22", police_state(2, 11, 0, 0), {below(22, 1)}, true, 1},
        {"year 11 summer", police_state(3, 11, 0, 0), {below(22, 1)}, true, 1},
        {"year 11 autumn", police_state(4, 11, 0, 0), {below(22, 1)}, true, 1},
        {"year 92, one in 2", police_state(2, 92, 0, 0), {below(2, 1)}, true, 1},
        // 100 - 101 taken as 65535, divided by 4.
        {"year 101, one in 16383", police_state(2, 101, 0, 0), {below(16383, 1)}, true, 1},
        {"year 255, one in 16345", police_state(4, 255, 0, 0), {below(16345, 1)}, true, 1},
        {"a loaded season 5", police_state(5, 11, 0, 0), {below(22, 1)}, true, 1},
    };
    // Years 93 to 100 give a count of 1 or 0: the draw can only give 0, so
    // no raid.
    for (int year = 93; year <= 100; ++year)
        cases.push_back({"year " + std::to_string(year) + " never",
                         police_state(3, year, 0, 0),
                         {below((100 - year) / 4, 0)},
                         false,
                         1});
    // Of the years added by the loop, 93 to 96 give a count of 1 (7 / 4 down to 4 / 4) and 97 to
    // 100 a count of 0 (3 / 4 down to 0 / 4). The draw is still made, hence the 1 in their last
    // field.
    check_guards(police_raid_phase, "omon.asc", " ", cases);
}

TEST_F(RatsPoliceTest, PoliceRaidArrestsAndBurns) {
    // The raid (1 of 22), then a draw from the people (a quarter of it, plus
    // one, is arrested) and one from the sown tonnes (half of it burnt).
    struct Case {
        const char* name;
        int people, sown;
        int drawn_people, drawn_sown;
        int arrested, burnt;
    };
    // Both results are cut to whole numbers: a draw of 9 arrests 9 / 4 + 1 = 3, a draw of 0 still
    // arrests 1, and a draw of 99 burns 99 / 2 = 49.
    const Case cases[] = {
        {"nothing to burn", 10, 0, 5, 0, 2, 0},
        {"one tonne sown", 10, 1, 9, 0, 3, 0},
        {"crops burnt", 10, 100, 0, 99, 1, 49},
        {"half a tonne burnt is none", 10, 100, 3, 1, 1, 0},
        // 70 000 counts as 4 464: at most 1116 arrested.
        {"16-bit counts", 70000, 70000, 4463, 4400, 1116, 2200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three draws are made even with nothing sown; the last is then below(0, 0). Leaving
        // it out of the list would break that case.
        ListedDraws draws{below(22, 1), below(c.people, c.drawn_people), below(c.sown, c.drawn_sown)};
        const int arrested = c.arrested, burnt = c.burnt;
        fresh_keys().type("1");
        run(
            [&] {
                game.year = 11;
                game.season = 2;
                game.people = c.people;
                game.sown = c.sown;
                game.last_key = 'z';
                police_raid_phase();
            },
            draws);
        EXPECT_EQ(text_at(50, 4, 11), "УПС! МЕНТЫ!");
        EXPECT_EQ(text_at(46, 6, 21), "Вдруг появились менты");
        EXPECT_EQ(row_text(7).substr(44), "и устроили \"Маски Шоу\".");
        EXPECT_EQ(text_at(45, 9, 13), "В результате:");
        EXPECT_EQ(row_text(10).substr(49), "Замели " + std::to_string(arrested) + "чел.");
        // The line about the crops is written only for a loss of at least 1 t: a draw of 1 gives 1
        // / 2 = 0 and the row stays blank.
        if (burnt > 0)
            EXPECT_EQ(row_text(11).substr(49), "Сожгли " + std::to_string(burnt) + "т. посевов");
        else
            EXPECT_EQ(row_text(11), "");
        // Only the count for the draw is cut to 16 bits. The loss comes off the full number: 70
        // 000 - 1116 leaves 68 884.
        EXPECT_EQ(game.people, c.people - arrested);
        EXPECT_EQ(game.sown, c.sown - burnt);
        EXPECT_EQ(game.last_key, 'z');
        EXPECT_EQ(draws.left(), 0u);
    }
}

TEST_F(RatsPoliceTest, TenPeopleLoseOneToThree) {
    // Every draw of 10 from the people; nothing sown, so nothing burnt.
    std::set<int> lost;
    for (int drawn = 0; drawn < 10; ++drawn) {
        SCOPED_TRACE(drawn);
        ListedDraws draws{below(22, 1), below(10, drawn), below(0, 0)};
        fresh_keys().type(" ");
        run(
            [] {
                game.year = 11;
                game.season = 3;
                game.people = 10;
                police_raid_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(10 - game.people, drawn / 4 + 1);
        lost.insert(10 - game.people.value());
    }
    // Draws 0 to 3 cost one person, 4 to 7 two, and 8 and 9 three.
    EXPECT_EQ(lost, (std::set<int>{1, 2, 3}));
}

std::function<void()> offer_state(int year, int season, int protection, int revolution) {
    return [=] {
        game.year = static_cast<std::uint8_t>(year);
        game.season = static_cast<std::uint8_t>(season);
        game.has_protection = static_cast<std::uint8_t>(protection);
        game.revolution_won = static_cast<std::uint8_t>(revolution);
    };
}

// Here the roof is tested before the draw, unlike in the police raid, so a protected game makes no
// draw at all; the revolution is still tested after it. There is no test of the season: winter
// gets the offer too.
TEST_F(RatsPoliceTest, ProtectionOfferGuardTestsInOrder) {
    check_guards(protection_offer_phase, "mers.asc", "0",
                 {
                     {"year 20, no draw", offer_state(20, 2, 0, 0), {}, false, 0},
                     {"protected, no draw", offer_state(21, 2, 1, 0), {}, false, 0},
                     {"year 21, draw not 1", offer_state(21, 2, 0, 0), {below(20, 0)}, false, 1},
                     {"after the revolution, drawn first", offer_state(21, 2, 0, 1), {below(20, 1)}, false, 1},
                     {"year 21 in winter", offer_state(21, 1, 0, 0), {below(20, 1)}, true, 1},
                     {"year 255 in autumn", offer_state(255, 4, 0, 0), {below(20, 1)}, true, 1},
                 });
}

TEST_F(RatsPoliceTest, ProtectionOfferAnswers) {
    struct Case {
        const char* key;
        int protection;
    };
    // Only '1' accepts. Esc, Enter and a stray letter all count as a refusal, and the question is
    // not asked again.
    for (const Case c : {Case{"1", 1}, Case{"0", 0}, Case{"\x1b", 0}, Case{"\r", 0}, Case{"x", 0}}) {
        // Traced as a number because Esc and Enter have no visible character.
        SCOPED_TRACE(int(c.key[0]));
        // A second key stays unread: no acknowledgement is awaited.
        fresh_keys().type(c.key).type("9");
        ListedDraws draws{below(20, 1)};
        run(
            [] {
                game.year = 21;
                game.bottles = 7;
                protection_offer_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(row_text(1).substr(4), "\"большие\" менты предлагают \"крышу\" от наездов \"маленьких\" ментов.");
        EXPECT_EQ(row_text(2).substr(4), "Оплата - валютой: 3 бутылки водки в год. (у нас сейчас 7 бут.)");
        EXPECT_EQ(text_at(15, 3, 15), "[1]-согласиться");
        EXPECT_EQ(text_at(15, 4, 22), "[0]-вежливо отказаться");
        EXPECT_EQ(game.has_protection, c.protection);
        // The answer is stored, unlike a key that only closes a screen.
        EXPECT_EQ(game.last_key, static_cast<std::uint8_t>(c.key[0]));
        // Accepting takes no bottles: the offer only names the price and sets the flag.
        EXPECT_EQ(game.bottles, 7);
        EXPECT_EQ(keys.keys_left(), 1u);
    }
}

// Losing the roof takes both the flag and fewer than 3 bottles; a negative stock counts as too
// few, and exactly 3 is enough. Year 1 shows that this check does not wait for the years in which
// the offer comes.
TEST_F(RatsPoliceTest, ProtectionLapsesWithoutThreeBottles) {
    struct Case {
        int bottles, protection;
        bool lapses;
    };
    for (const Case c : {Case{2, 1, true}, Case{-4, 1, true}, Case{3, 1, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(c.bottles);
        fresh_keys().type("1");
        ListedDraws no_draws;
        run(
            [&] {
                game.year = 1;
                game.bottles = c.bottles;
                game.has_protection = static_cast<std::uint8_t>(c.protection);
                game.last_key = 'z';
                protection_lapse_phase();
            },
            no_draws);
        EXPECT_EQ(no_draws.made(), 0u);
        EXPECT_EQ(game.last_key, 'z');
        if (c.lapses) {
            EXPECT_EQ(screens_shown(), std::vector<std::string>{"temp.asc"});
            EXPECT_EQ(row_text(5).substr(14), "Нам нечем расплачиваться с \"крышей\" (водка кончилась)");
            EXPECT_EQ(row_text(6).substr(14), "\"Крыша\" съехала.");
            EXPECT_EQ(game.has_protection, 0);
            EXPECT_EQ(keys.keys_left(), 0u);
        } else {
            EXPECT_TRUE(screens_shown().empty());
            EXPECT_EQ(game.has_protection, c.protection);
            // Without a lapse no screen is shown and no key is awaited, so the typed key is left
            // for whatever reads next.
            EXPECT_EQ(keys.keys_left(), 1u);
        }
    }
}

// The offer does not look at the stock, so the roof can be bought with 2 bottles. The lapse check
// then takes it away in the same turn, and the space closes its screen; with 3 bottles the roof
// stays and the space is not read.
TEST_F(RatsPoliceTest, ProtectionBoughtAndLostInOneTurn) {
    struct Case {
        int bottles;
        int protection_after;
        std::vector<std::string> screens;
    };
    for (const Case& c : {Case{2, 0, {"mers.asc", "temp.asc"}}, Case{3, 1, {"mers.asc"}}}) {
        SCOPED_TRACE(c.bottles);
        fresh_keys().type("1").type(" ");
        ListedDraws draws{below(20, 1)};
        run(
            [&] {
                game.year = 21;
                game.bottles = c.bottles;
                // In the turn's order: the offer, then the lapse check.
                protection_offer_phase();
                // Run before the offer, this check would find no roof to take away, and the buyer
                // with 2 bottles would keep it past this turn's check.
                protection_lapse_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(screens_shown(), c.screens);
        EXPECT_EQ(game.has_protection, c.protection_after);
        EXPECT_EQ(game.last_key, '1');
    }
}

}  // namespace
}  // namespace kel::test
