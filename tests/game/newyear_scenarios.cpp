// The New Year screen along each of its layouts: the gift or Father
// Frost's story, with and without the new-status notice, with and without
// the neighbours' address.
#include <string>
#include <vector>

#include "game/new_year.h"
#include "model/game_state.h"
#include "screen_scenarios.h"

namespace kel::test {
namespace {

void new_year_in(int year, bool new_status, int relations = 50) {
    game.year = static_cast<std::uint8_t>(year);
    game.season = 1;
    game.people = new_status ? 100 : 20;
    game.relations = relations;
    show_new_year();
}

void snow_until_a_key(ScriptedBackend& k) { k.type("x", 1'000'000); }

const RegisterScenarios reg({
    {"new year: year 2, gift", snow_until_a_key, [] { new_year_in(2, false); }},
    {"new year: year 2, gift and new status", snow_until_a_key, [] { new_year_in(2, true); }},
    {"new year: year 4, gift and address", snow_until_a_key, [] { new_year_in(4, false); }},
    {"new year: year 4, gift, new status and address", snow_until_a_key, [] { new_year_in(4, true); }},
    {"new year: year 8, story and address", snow_until_a_key, [] { new_year_in(8, false); }},
    {"new year: year 8, story, new status and address", snow_until_a_key, [] { new_year_in(8, true); }},
    {"new year: year 9, address", snow_until_a_key, [] { new_year_in(9, false); }},
    {"new year: year 9, new status and address", snow_until_a_key, [] { new_year_in(9, true); }},
});

// Every speech of the neighbours, where it stands lowest: year 8 with a new
// status starts it on row 15.
std::vector<ScreenScenario> every_speech() {
    std::vector<ScreenScenario> list;
    for (int relations = 0; relations <= 100; ++relations)
        list.push_back({"new year: speech for relations " + std::to_string(relations),
                        [](ScriptedBackend& k) { k.type("x", 1); }, [relations] { new_year_in(8, true, relations); }});
    return list;
}
const RegisterScenarios speeches(every_speech());

}  // namespace
}  // namespace kel::test
