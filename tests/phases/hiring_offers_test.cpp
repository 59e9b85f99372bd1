/*
 * Runs two offer phases, the agriculture minister's and the rat squad's, and checks when each may
 * open and what the answer changes. The guard tests hand check_guards a table of game states with
 * the draws each should cause. The offer tests open the phase with a listed draw of 1, type one
 * key, then compare the screen text, the flag, the stocks and last_key. Because the draws are
 * listed in advance, a phase that leaves one unused fails its test.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/toolkit.h"
#include "harness.h"
#include "model/game_state.h"
#include "phase_guard_cases.h"
#include "phases/hiring_offers.h"

namespace kel::test {
namespace {

// Adds nothing to PhaseTest; the separate type gives these tests a suite name of their own.
class HiringOffersTest : public PhaseTest {};

TEST_F(HiringOffersTest, MinisterGuardTestsInOrder) {
    // Builds a setup that is called later, after these parameters are gone, so the inner lambda
    // must capture them by value.
    auto state = [](int year, int has_minister, int season) {
        return [=] {
            game.year = static_cast<std::uint8_t>(year);
            game.has_agri_minister = static_cast<std::uint8_t>(has_minister);
            game.season = static_cast<std::uint8_t>(season);
        };
    };
    // The first two rows list no draws and expect 0 made, which fixes the order: year and flag are
    // tested before the 1 of 12 is drawn. Winter, summer and autumn rows all open, so those
    // seasons do not matter. Year 255 is the largest the 8-bit year can hold.
    check_guards(agri_minister_offer_phase, "ministr.asc", "0",
                 {
                     {"year 11 never, no draw", state(11, 0, 1), {}, false, 0},
                     {"already hired, no draw", state(12, 1, 1), {}, false, 0},
                     {"year 12, draw not 1", state(12, 0, 1), {below(12, 0)}, false, 1},
                     {"year 12 in winter", state(12, 0, 1), {below(12, 1)}, true, 1},
                     {"year 12 in autumn", state(12, 0, 4), {below(12, 1)}, true, 1},
                     {"year 255 in summer", state(255, 0, 3), {below(12, 1)}, true, 1},
                 });
}

TEST_F(HiringOffersTest, SquadGuardTestsInOrder) {
    auto state = [](int year, int has_squad, int season) {
        return [=] {
            game.year = static_cast<std::uint8_t>(year);
            game.has_rat_squad = static_cast<std::uint8_t>(has_squad);
            game.season = static_cast<std::uint8_t>(season);
        };
    };
    // The same order as for the minister, one draw of 18 from year 16 on: year 15 and a squad
    // already formed both stop the phase before it.
    check_guards(rat_squad_offer_phase, "dog.asc", "0",
                 {
                     {"year 15 never, no draw", state(15, 0, 1), {}, false, 0},
                     {"already formed, no draw", state(16, 1, 1), {}, false, 0},
                     {"year 16, draw not 1", state(16, 0, 2), {below(18, 0)}, false, 1},
                     {"year 16 in spring", state(16, 0, 2), {below(18, 1)}, true, 1},
                     {"year 255 in winter", state(255, 0, 1), {below(18, 1)}, true, 1},
                 });
}

TEST_F(HiringOffersTest, MinisterOfferScreenAndAnswers) {
    struct Case {
        const char* key;
        int hired;
    };
    // Of these keys only 1 hires; Enter, Esc and an unlisted digit such as 2 all count as a no.
    for (const Case c : {Case{"1", 1}, Case{"0", 0}, Case{"\r", 0}, Case{"\x1b", 0}, Case{"2", 0}}) {
        SCOPED_TRACE(int(c.key[0]));
        keys.type(c.key);
        ListedDraws draws{below(12, 1)};
        run(
            [] {
                game.year = 12;
                game.people = 20;
                game.weed = 30;
                agri_minister_offer_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(text_at(2, 21, 48), "! Вы можете нанять министра сельского хозяйства,");
        EXPECT_EQ(row_text(22), "   отвечающего за максимальный посев зерна, за 2т в год.");
        EXPECT_EQ(row_text(23), "? Нанять министра? [1]-да [0]-нет >");
        // The sentence starts in column 2, so a blank in column 1 shows it was not written one
        // cell too early.
        EXPECT_EQ(char_at(1, 21), ' ');
        EXPECT_EQ(game.has_agri_minister, c.hired);
        EXPECT_EQ(game.last_key, static_cast<std::uint8_t>(c.key[0]));
        // Nothing is paid when he is taken on.
        EXPECT_EQ(game.weed, 30);
        EXPECT_EQ(game.people, 20);
    }
}

// Forming the squad takes 10 people and 20 t at once, even below zero: 5 people and 10 t become -5
// and -10, while 40 and 50 become 30 and 30. The other keys leave both stocks alone.
TEST_F(HiringOffersTest, SquadOfferTakesPeopleAndWeedWithoutAnyCheck) {
    struct Case {
        const char* key;
        int people, weed, formed, people_after, weed_after;
    };
    for (const Case c : {Case{"1", 5, 10, 1, -5, -10}, Case{"1", 40, 50, 1, 30, 30}, Case{"0", 5, 10, 0, 5, 10},
                         Case{"\x1b", 40, 50, 0, 40, 50}, Case{"\r", 40, 50, 0, 40, 50}}) {
        SCOPED_TRACE(int(c.key[0]));
        keys.type(c.key);
        ListedDraws draws{below(18, 1)};
        run(
            [&] {
                game.year = 16;
                game.people = c.people;
                game.weed = c.weed;
                // Starts from different colours, so that the attribute checked below can only come
                // from the phase itself.
                set_colors(2, 0);
                rat_squad_offer_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(text_at(50, 21, 21), "! Можно создать отряд");
        EXPECT_EQ(text_at(52, 22, 18), "по борьбе с крысом");
        EXPECT_EQ(text_at(50, 23, 29), "  (20т зерна в год. и 10 чел.");
        EXPECT_EQ(text_at(47, 24, 33), "? Создать отряд? [1]-да [0]-нет >");
        // The squad's screen sets its own colours: dark grey on light grey.
        EXPECT_EQ(attr_at(52, 22), 0x78);
        EXPECT_EQ(game.has_rat_squad, c.formed);
        EXPECT_EQ(game.people, c.people_after);
        EXPECT_EQ(game.weed, c.weed_after);
        EXPECT_EQ(game.last_key, static_cast<std::uint8_t>(c.key[0]));
    }
}

}  // namespace
}  // namespace kel::test
