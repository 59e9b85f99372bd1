// The entry guards of the incident phases: each test in its order, and a
// draw only when the tests before it have passed.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness.h"
#include "listed_draws.h"
#include "model/random.h"
#include "phases/culture_minister.h"
#include "phases/islands_dragon_terror.h"
#include "phases/phase_trace.h"
#include "phases/revolution.h"
#include "phases/thieves_punks.h"
#include "phases/war.h"

namespace kel::test {
namespace {

// One row of the table: a state, the phase to call in it and what its guard should do. The screen
// field also selects the checks, since an empty one means the phase must neither show a screen nor
// report itself as run. The draw count covers the seeded draws as well as the listed ones: the row
// "terror year 15" lists one draw and expects 2.
struct GuardCase {
    std::string name;
    std::function<void()> setup;
    void (*phase)();
    std::vector<Listed> draws;  // the guard's draws; the phase's own go on from a seeded generator
    int draws_made;             // draws the phase makes; -1: not checked
    std::string screen;         // first screen shown, empty when the phase is skipped
    std::string keys = "";      // enough keys to finish a phase that runs
};

// GoogleTest finds this overload by the argument's type and uses it to print a failing parameter;
// without it the row would be printed as raw bytes.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

// Builds a setup for a year and season, winter unless told otherwise. The extra step runs last, so
// it can override what was set before it, and everything is captured by value because the setup
// outlives this call.
auto at(
    int year, int season = 1, std::function<void()> more = [] {}) {
    return [=] {
        game.year = static_cast<std::uint8_t>(year);
        game.season = static_cast<std::uint8_t>(season);
        more();
    };
}

// The guard's draw that lets the phase run, and one that does not.
Listed one(int count) { return below(count, 1); }
Listed miss(int count) { return below(count, 0); }

// The rows of a phase mostly sit on both sides of a limit, as with thieves, who are stopped in
// years 5 and 30 but drawn for in 6 and 29. A row stopped before the draw lists none and expects
// 0, so a guard that draws too early fails even though the phase is still skipped.
std::vector<GuardCase> guard_cases() {
    // A visit needs this flag before it draws. An arrival tests it only after drawing: in year 7
    // with the flag set, the 1 of 40 is drawn and the phase is still skipped.
    auto punks = [] { game.has_punks = 1; };
    auto at_war = [] {
        game.at_war = 1;
        game.people = 100;
        game.nb_people = 100;
    };
    // The neighbours lead by one, the smallest margin that lets a declaration go on. Relations
    // then set the chances: 15 gives none, 7 and 14 give one draw of 10, and at 6 a miss on that
    // draw is followed by a second of 5.
    auto outnumbered = [](int relations) {
        return [=] {
            game.people = 20;
            game.nb_people = 21;
            game.relations = relations;
        };
    };
    // The culture offer is closed by this flag, while striptease, the rolling club and the
    // festival all require it.
    auto minister = [] { game.has_culture_minister = 1; };
    // Terror needs a crowd of more than twice the neighbours: 100 against 50 stops without a draw,
    // 101 against 50 goes on to it. Halving 101 in whole numbers would give 50 and stop both.
    auto hostile = [](int relations, int people, int nb) {
        return [=] {
            game.relations = relations;
            game.people = people;
            game.nb_people = nb;
        };
    };
    return {
        {"thieves year 5", at(5), thieves_phase, {}, 0, ""},
        {"thieves year 30", at(30), thieves_phase, {}, 0, ""},
        {"thieves year 6 missed", at(6), thieves_phase, {miss(25)}, 1, ""},
        {"thieves year 6", at(6, 2), thieves_phase, {one(25)}, -1, "julik.asc", "1x"},
        {"thieves year 29", at(29, 4), thieves_phase, {one(25)}, -1, "julik.asc", "0x"},

        {"punk visit without punks", at(3), punk_visit_phase, {}, 0, ""},
        {"punk visit missed", at(1, 1, punks), punk_visit_phase, {miss(28)}, 1, ""},
        {"punk visit year 1", at(1, 1, punks), punk_visit_phase, {one(28)}, -1, "punk.asc", "x"},

        {"punk arrival year 6", at(6), punk_arrival_phase, {}, 0, ""},
        {"punk arrival drawn while punks stay", at(7, 1, punks), punk_arrival_phase, {one(40)}, 1, ""},
        {"punk arrival year 7 missed", at(7), punk_arrival_phase, {miss(40)}, 1, ""},
        {"punk arrival year 7", at(7, 3), punk_arrival_phase, {one(40)}, -1, "punk.asc", "0x"},

        {"front report at peace", at(20), war_front_phase, {}, 0, ""},
        {"front report in spring", at(20, 2, at_war), war_front_phase, {}, 0, ""},
        {"front report in winter", at(20, 1, at_war), war_front_phase, {}, -1, "front.asc", "x"},

        {"declaration year 16", at(16, 1, outnumbered(0)), war_declaration_phase, {}, 0, ""},
        {"declaration while at war",
         at(17, 1,
            [] {
                game.at_war = 1;
                game.relations = 0;
            }),
         war_declaration_phase,
         {},
         0,
         ""},
        {"declaration by equal numbers",
         at(17, 1,
            [] {
                // Copies the crowd the fixture starts with, whatever its size, to make the two
                // sides equal. That is not enough for a declaration, so no draw follows.
                game.nb_people = game.people;
                game.relations = 0;
            }),
         war_declaration_phase,
         {},
         0,
         ""},
        {"declaration with relations 15", at(17, 1, outnumbered(15)), war_declaration_phase, {}, 0, ""},
        {"declaration with relations 7 missed", at(17, 1, outnumbered(7)), war_declaration_phase, {miss(10)}, 1, ""},
        {"declaration with relations 14",
         at(17, 2, outnumbered(14)),
         war_declaration_phase,
         {one(10)},
         -1,
         "tank.asc",
         "x"},
        {"declaration with relations 6 missed twice",
         at(17, 1, outnumbered(6)),
         war_declaration_phase,
         {miss(10), miss(5)},
         2,
         ""},
        {"declaration with relations 6, first chance",
         at(17, 1, outnumbered(6)),
         war_declaration_phase,
         {one(10)},
         -1,
         "tank.asc",
         "x"},
        {"declaration with relations 6, second chance",
         at(17, 1, outnumbered(6)),
         war_declaration_phase,
         {miss(10), one(5)},
         -1,
         "tank.asc",
         "x"},

        {"islands year 23", at(23), islands_phase, {}, 0, ""},
        {"islands year 25", at(25), islands_phase, {}, 0, ""},
        {"islands year 24 spring", at(24, 2), islands_phase, {}, 0, ""},
        {"islands year 24 winter, no draw", at(24), islands_phase, {}, 0, "flags.asc", "2x"},

        {"dragon year 31", at(31), dragon_phase, {}, 0, ""},
        {"dragon year 32 missed", at(32), dragon_phase, {miss(28)}, 1, ""},
        {"dragon year 32", at(32, 3), dragon_phase, {one(28)}, 1, "dragon.asc", "x"},

        {"revolution year 27", at(27, 1, [] { game.relations = 60; }), revolution_phase, {}, 0, ""},
        {"revolution already won", at(40, 1, [] { game.revolution_won = 1; }), revolution_phase, {}, 0, ""},
        {"revolution with relations 20", at(40, 1, [] { game.relations = 20; }), revolution_phase, {}, 0, ""},
        {"revolution year 28 missed", at(28, 1, [] { game.relations = 21; }), revolution_phase, {miss(18)}, 1, ""},
        {"revolution year 28, declined",
         at(28, 2, [] { game.relations = 21; }),
         revolution_phase,
         {one(18)},
         1,
         "che.asc",
         "0"},

        {"culture offer year 15", at(15), culture_offer_phase, {}, 0, ""},
        {"culture offer with a minister", at(16, 1, minister), culture_offer_phase, {}, 0, ""},
        {"culture offer year 16 missed", at(16), culture_offer_phase, {miss(17)}, 1, ""},
        {"culture offer year 16, declined", at(16, 4), culture_offer_phase, {one(17)}, 1, "ministr.asc", "0"},

        {"striptease without minister", at(20), striptease_phase, {}, 0, ""},
        {"striptease missed", at(20, 1, minister), striptease_phase, {miss(61)}, 1, ""},
        {"striptease", at(2, 3, minister), striptease_phase, {one(61)}, 4, "temp.asc", "xxx"},

        {"rolling club without minister", at(27, 2), rolling_club_phase, {}, 0, ""},
        {"rolling club year 26", at(26, 2, minister), rolling_club_phase, {}, 0, ""},
        {"rolling club year 28", at(28, 2, minister), rolling_club_phase, {}, 0, ""},
        {"rolling club year 27 winter", at(27, 1, minister), rolling_club_phase, {}, 0, ""},
        {"rolling club year 27 summer", at(27, 3, minister), rolling_club_phase, {}, 0, ""},
        {"rolling club year 27 spring, no draw", at(27, 2, minister), rolling_club_phase, {}, 0, "kosyak.asc", "x"},

        {"festival without minister", at(20), rock_festival_phase, {}, 0, ""},
        {"festival missed", at(20, 1, minister), rock_festival_phase, {miss(46)}, 1, ""},
        {"festival refused", at(3, 4, minister), rock_festival_phase, {one(46)}, 1, "temp.asc", "0x"},

        {"terror with relations 30", at(20, 1, hostile(30, 100, 10)), terror_phase, {}, 0, ""},
        {"terror year 14", at(14, 1, hostile(29, 100, 10)), terror_phase, {}, 0, ""},
        {"terror, neighbours at half the crowd", at(15, 1, hostile(29, 100, 50)), terror_phase, {}, 0, ""},
        {"terror year 15 missed", at(15, 1, hostile(29, 101, 50)), terror_phase, {miss(30)}, 1, ""},
        {"terror year 15", at(15, 2, hostile(-3, 101, 50)), terror_phase, {one(30)}, 2, "temp.asc", "x"},
    };
}

// Records the name of every phase reported through the on_phase_run hook, so that a test can tell
// a phase that ran from one that its guard turned away.
class IncidentGuardTest : public GameTest, public ::testing::WithParamInterface<GuardCase> {
protected:
    IncidentGuardTest() {
        // The name arrives as a view, so it is stored as a string of its own that stays valid
        // after the call.
        on_phase_run = [this](std::string_view phase) { phases_run.emplace_back(phase); };
    }
    // The hook outlives the fixture and its lambda holds this pointer, so it must be cleared here;
    // otherwise a phase run later would write into a destroyed object.
    ~IncidentGuardTest() override { on_phase_run = nullptr; }
    std::vector<std::string> phases_run;
};

// The name the turn's observer is told when a phase runs.
std::string name_of(void (*phase)()) {
    // The hook reports text while a row holds a function pointer, so this table links the two. A
    // new phase in guard_cases needs an entry here too.
    const std::pair<void (*)(), const char*> names[] = {
        {thieves_phase, "thieves_phase"},
        {punk_visit_phase, "punk_visit_phase"},
        {punk_arrival_phase, "punk_arrival_phase"},
        {war_front_phase, "war_front_phase"},
        {war_declaration_phase, "war_declaration_phase"},
        {islands_phase, "islands_phase"},
        {dragon_phase, "dragon_phase"},
        {revolution_phase, "revolution_phase"},
        {culture_offer_phase, "culture_offer_phase"},
        {striptease_phase, "striptease_phase"},
        {rolling_club_phase, "rolling_club_phase"},
        {rock_festival_phase, "rock_festival_phase"},
        {terror_phase, "terror_phase"},
    };
    for (const auto& [p, n] : names)
        if (p == phase) return n;
    // Matches none of the names above, so a row that expects an unlisted phase to run fails on the
    // comparison.
    return "?";
}

TEST_P(IncidentGuardTest, TestsInOrderAndDrawsOnlyAfterThem) {
    const auto& c = GetParam();
    ListedDraws draws(c.draws);
    // The listed draws cover only the guard. A phase that gets past it may draw more, and the
    // fixed seed makes those the same on every run.
    draws.then_seeded(12345);
    keys.type(c.keys);
    auto end = run(
        [&] {
            c.setup();
            c.phase();
        },
        draws);
    ASSERT_FALSE(end.has_value());
    // A listed draw left over means the guard stopped earlier than the row says.
    EXPECT_EQ(draws.left(), 0u);
    if (c.draws_made >= 0) { EXPECT_EQ(draws.made(), static_cast<std::size_t>(c.draws_made)); }
    if (c.screen.empty()) {
        // The front of the list is read only when the check fails, and then the list is not empty,
        // so the message has a screen to name.
        EXPECT_TRUE(screens_shown().empty()) << screens_shown().front();
        EXPECT_TRUE(phases_run.empty());
    } else {
        // Compares the whole list, so the phase must report itself exactly once and no other phase
        // may report.
        EXPECT_EQ(phases_run, std::vector<std::string>{name_of(c.phase)});
        // Must be an ASSERT: it leaves the test before the next line takes the front of an empty
        // list.
        ASSERT_FALSE(screens_shown().empty());
        EXPECT_EQ(screens_shown().front(), c.screen);
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so every other
// character becomes an underscore: "thieves year 5" is listed as thieves_year_5. Names must stay
// unique after this, so two rows may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Phases, IncidentGuardTest, ::testing::ValuesIn(guard_cases()), [](const auto& info) {
    std::string n;
    // The cast keeps a negative char out of isalnum, whose behaviour is undefined for such values.
    for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

}  // namespace
}  // namespace kel::test
