/*
 * Plays the culture minister's phases (the offer to hire him, the striptease, the rolling club and
 * the rock festival) on listed draws and scripted keys. Every piece sets up the global game
 * itself, since run starts it from a fresh GameState, and the checks read what the phase left
 * there and on the page. The lists hold exactly the draws expected: a further draw throws
 * DrawMismatch, and left() being 0 shows that none was missed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "listed_draws.h"
#include "phases/culture_minister.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

class CultureMinisterTest : public GameTest {};

// Any of these keys closes the offer and is stored in last_key, also Escape and y, which count as
// a refusal. With one key typed, a second read would find the script empty.
TEST_F(CultureMinisterTest, TheOfferKeepsItsKeyAndOnlyOneHires) {
    for (const char key : {'1', '0', '\x1b', 'y'}) {
        SCOPED_TRACE(int(key));
        // Only the answer is typed: no message or key follows it.
        keys.type(std::string(1, key));
        ListedDraws draws{below(17, 1)};
        run(
            [] {
                game.year = 16;
                game.season = 3;
                culture_offer_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(game.last_key, key);
        EXPECT_EQ(game.has_culture_minister, key == '1' ? 1 : 0);
        EXPECT_EQ(text_at(4, 21, 46), "Поступило предложение нанять министра культуры");
        EXPECT_EQ(text_at(4, 22, 22), "(3т. ганджубаса в год)");
        EXPECT_EQ(text_at(7, 23, 15), "[1]-пусть будет");
        EXPECT_EQ(row_text(24), "      [0]-да нахрена он нужен?!");
    }
}

TEST_F(CultureMinisterTest, StripteaseCanTakeTheWeedBelowZero) {
    // The show (1 of 61) costs (7 of 8 + 1) * 10 = 80 t, the most it can;
    // the neighbours bring 5 + 24 of 25 bottles and 10 + 0 of 90 are born.
    ListedDraws draws{below(61, 1), below(8, 7), below(25, 24), below(90, 0)};
    std::vector<std::string> first_page;
    // The first page has to be copied when girl.ans is announced, because by the end of the run
    // the results have taken its place. This handler also logs the name itself, as the check of
    // screens_shown() below relies on it.
    on_screen_shown = [&](const std::string& name) {
        if (name == "girl.ans")
            for (int r = 1; r <= 25; ++r) first_page.push_back(row_text(r));
        screens_shown().push_back(name);
    };
    // One key for each of the show's three screens; none of them may replace the '0' set in
    // last_key below.
    keys.esc().esc().esc();
    run(
        [] {
            game.has_culture_minister = 1;
            game.weed = 30;
            game.people = 20;
            game.bottles = 1;
            game.relations = 98;
            game.last_key = '0';
            striptease_phase();
        },
        draws);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(screens_shown(), (std::vector<std::string>{"temp.asc", "girl.ans", "temp.asc"}));
    ASSERT_EQ(first_page.size(), 25u);
    // The vector counts from 0 and the page from 1, so index 4 is row 5.
    EXPECT_EQ(first_page[4], std::string(19, ' ') + "министр культуры замутил стриптиз");
    EXPECT_EQ(first_page[5], std::string(19, ' ') + "(в смысле, не он сам, а набрал девочек)");

    // 30 - 80 = -50: the phase leaves the debt as it is, and likewise lets relations pass 100,
    // from 98 to 105.
    EXPECT_EQ(game.weed, -50);
    // The gains are taken as differences from the starting 1 and 20, then reused to build the text
    // the results page must show.
    const std::int32_t brought = (game.bottles - 1).value();
    const std::int32_t born = (game.people - 20).value();
    EXPECT_EQ(brought, 29);
    EXPECT_EQ(born, 10);
    EXPECT_EQ(game.relations, 105);
    EXPECT_EQ(game.last_key, '0');
    EXPECT_EQ(row_text(5), std::string(19, ' ') + "Наш пипл, от волнения, скурил лишних 80т. ганджа.");
    EXPECT_EQ(row_text(6), std::string(19, ' ') + "Но привалила куча соседей, которые привезли " +
                               std::to_string(brought) + " бут. водки.");
    EXPECT_EQ(row_text(7),
              std::string(19, ' ') + "После сеанса был заметен прирост населения " + std::to_string(born) + " чел.");
    // The results come in dark grey on light grey.
    EXPECT_EQ(attr_at(20, 5), 0x78);
    // The corner cell lies outside the text, so the colour must cover the blank part of the page
    // too.
    EXPECT_EQ(attr_at(1, 1), 0x78);
}

TEST_F(CultureMinisterTest, TheShowsDrawsSpanTheirRanges) {
    // Every draw of the smoke's 8, and the ends of the bottles' 25 and of
    // the births' 90.
    std::set<std::int32_t> smoked, brought, born;
    for (int smoke = 0; smoke < 8; ++smoke) {
        SCOPED_TRACE(smoke);
        // The two ends are crossed: an even smoke draw pairs the fewest bottles with the most
        // births, an odd one the reverse. Smoke 0 gives 10 t, 5 + 0 bottles and 10 + 89 = 99
        // births.
        const bool low = smoke % 2 == 0;
        ListedDraws draws{below(61, 1), below(8, smoke), below(25, low ? 0 : 24), below(90, low ? 89 : 0)};
        keys.type("abc");
        run(
            [] {
                // Starting from zero makes each final stock equal to its change; weed ends
                // negative, hence the sign turned when it is collected.
                game.has_culture_minister = 1;
                game.weed = 0;
                game.bottles = 0;
                game.people = 0;
                striptease_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        smoked.insert(-game.weed.value());
        brought.insert(game.bottles.value());
        born.insert(game.people.value());
    }
    EXPECT_EQ(smoked, (std::set<std::int32_t>{10, 20, 30, 40, 50, 60, 70, 80}));
    // A std::set is ordered, so begin() is the smallest value seen and rbegin() the largest.
    EXPECT_EQ(*brought.begin(), 5);
    EXPECT_EQ(*brought.rbegin(), 29);
    EXPECT_EQ(*born.begin(), 10);
    EXPECT_EQ(*born.rbegin(), 99);
}

// Both phases share one piece because a second run would start from a fresh GameState and lose the
// hiring. The club makes no draw of its own, and the Escape that closes its screen leaves last_key
// at '1'.
TEST_F(CultureMinisterTest, AMinisterHiredInTheSpringOfYear27DoublesThatSowing) {
    ListedDraws draws{below(17, 1)};
    keys.type("1").esc();
    run(
        [] {
            game.year = 27;
            game.season = 2;
            game.sown = 45;
            culture_offer_phase();
            rolling_club_phase();
        },
        draws);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(screens_shown(), (std::vector<std::string>{"ministr.asc", "kosyak.asc"}));
    EXPECT_EQ(game.sown, 90);
    EXPECT_EQ(game.last_key, '1');
    EXPECT_EQ(text_at(7, 17, 28), "Министр культуры организовал");
    EXPECT_EQ(row_text(18), "      кружок по художественному забиванию косяков");
    EXPECT_EQ(text_at(7, 19, 33), "Увлеченный народ удвоил посевы!!!");
}

// What a festival changes.
struct Stocks {
    // The designated initialisers below must name these in this order, as C++ requires the order
    // of declaration.
    std::int32_t land, weed, bottles, people, relations, punk_mood;
};

// Call it inside the piece: values set before run would be lost with the old state.
void set_stocks(const Stocks& s) {
    game.land = s.land;
    game.weed = s.weed;
    game.bottles = s.bottles;
    game.people = s.people;
    game.relations = s.relations;
    game.punk_mood = s.punk_mood;
}

void expect_stocks(const Stocks& s) {
    EXPECT_EQ(game.land, s.land);
    EXPECT_EQ(game.weed, s.weed);
    EXPECT_EQ(game.bottles, s.bottles);
    EXPECT_EQ(game.people, s.people);
    EXPECT_EQ(game.relations, s.relations);
    EXPECT_EQ(game.punk_mood, s.punk_mood);
}

// A festival comes on a draw of 1 of 46, and draws nothing more.
class RockFestivalTest : public GameTest {
protected:
    // The single listed draw lets the festival pass its guard; left() at 0 then proves that the
    // guard got as far as drawing.
    void play(const std::function<void()>& piece) {
        ListedDraws festival{below(46, 1)};
        run(piece, festival);
        EXPECT_EQ(festival.left(), 0u);
    }
};

TEST_F(RockFestivalTest, AnAcceptedFestivalNormalisesTheStateAtOnce) {
    for (const std::uint8_t agri : {1, 0}) {
        SCOPED_TRACE(int(agri));
        // Escape and 2 are ignored by the question, 1 accepts, and the last Escape closes the
        // notice without being stored.
        keys.esc().type("2").type("1").esc();
        play([&] {
            game.has_culture_minister = 1;
            game.has_agri_minister = agri;
            set_stocks({.land = 6, .weed = -45, .bottles = 0, .people = -1, .relations = 95, .punk_mood = 90});
            game.status = "x";
            rock_festival_phase();
        });
        // The festival's changes come first and the bounds after: land 6 - 10 = -4 becomes 0, weed
        // -45 + 40 = -5 becomes 0, and relations 95 + 11 = 106 become 100. People go from -1 to 1
        // by the bounds alone.
        expect_stocks({.land = 0, .weed = 0, .bottles = 12, .people = 1, .relations = 100, .punk_mood = 100});
        EXPECT_EQ(game.has_agri_minister, 0);
        // The status set before the phase turns up in prev_status, a sign that the normalisation
        // ran within the phase.
        EXPECT_EQ(game.prev_status, "x");
        EXPECT_EQ(game.last_key, '1');
        EXPECT_EQ(text_at(5, 5, 50), "Министр культуры предлогает организовать рок-угар.");
        EXPECT_EQ(text_at(10, 9, 34), "Угар был мощный!!! Тусовались все.");
        // The notice names the full gain of 40 t, although weed only rose from -45 to 0 after the
        // bounds.
        EXPECT_EQ(text_at(10, 10, 49), "бюджет пополнился травой и водкой. (40т.+12 бут.)");
        EXPECT_EQ(text_at(10, 11, 44), "10 га. земли для посевов больше не пригодны.");
        if (agri) {
            EXPECT_EQ(row_text(12), std::string(9, ' ') + "Разгоряченные чуваки надавали по морде");
            EXPECT_EQ(row_text(13), std::string(9, ' ') + "министру сельского хозяйства, и тот уволился.");
            EXPECT_EQ(row_text(14), std::string(9, ' ') + "Отношение к нам панков и алканавтов - улучшилось.");
        } else {
            // Without an agriculture minister to chase off, the three lines about him and the
            // punks stay blank.
            for (int r = 12; r <= 14; ++r) EXPECT_EQ(row_text(r), "") << r;
        }
    }
}

TEST_F(RockFestivalTest, AnAcceptedFestivalsGainsAndLossesWithinBounds) {
    // Values the normalisation leaves alone show each change as it is.
    keys.type("1").esc();
    play([&] {
        game.has_culture_minister = 1;
        game.has_agri_minister = 1;
        set_stocks({.land = 30, .weed = 5, .bottles = 3, .people = 20, .relations = 40, .punk_mood = 10});
        rock_festival_phase();
    });
    // With a minister in office the changes are -10 land, +40 weed, +12 bottles, +11 relations and
    // +25 punk_mood, and he is gone afterwards.
    expect_stocks({.land = 20, .weed = 45, .bottles = 15, .people = 20, .relations = 51, .punk_mood = 35});
    EXPECT_EQ(game.has_agri_minister, 0);
}

TEST_F(RockFestivalTest, ARefusedFestivalLetsThePunksDownBelowZero) {
    keys.esc().type("0").esc();
    play([&] {
        game.has_culture_minister = 1;
        game.has_agri_minister = 1;
        game.punk_mood = 3;
        game.land = 6;
        rock_festival_phase();
    });
    // A refusal costs 5, so 3 becomes -2 and stays there: this path does not bring the state
    // within bounds.
    EXPECT_EQ(game.punk_mood, -2);
    EXPECT_EQ(game.land, 6);
    EXPECT_EQ(game.has_agri_minister, 1);
    // The piece never sets relations, so 50 is the fresh state's own value, untouched by the
    // refusal.
    EXPECT_EQ(game.relations, 50);
    EXPECT_EQ(game.last_key, '0');
    EXPECT_EQ(row_text(9), std::string(9, ' ') + "Народ обломался... Особенно панки.");
    EXPECT_EQ(row_text(10), "");
}

}  // namespace
}  // namespace kel::test
