// Screen scenarios of the farming year: every path of the feeding, sowing,
// rats, land market, harvest and population screens.
#include <cstdint>
#include <functional>

#include "console/toolkit.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/feeding.h"
#include "phases/harvest.h"
#include "phases/land_market.h"
#include "phases/sowing.h"
#include "screen_scenarios.h"

namespace kel::test {
namespace {

// Seeds the generator so that its first draws satisfy the test.
void seed_for(const std::function<bool()>& draws_fit) {
    // Tries seeds 1, 2, 3 and so on until draws_fit accepts one. There is no upper limit, so a
    // condition that the generator can never meet would loop forever.
    for (std::uint32_t s = 1;; ++s) {
        seed_random(s);
        if (draws_fit()) {
            // The condition has used up some draws. Seeding again with the same number makes the
            // phase see those very draws from the start.
            seed_random(s);
            return;
        }
    }
}

// Sets just what the scenarios vary. The generator is not seeded here, so the scenarios where the
// neighbours answer use relations at the ends of the range, 100 and 0.
void feed(std::int32_t land, std::int32_t relations, int year = 1) {
    game.year = static_cast<std::uint8_t>(year);
    game.land = land;
    game.relations = relations;
    feeding_phase();
}

// The default of 30 land suits the scenarios with room to sow. The one with negative free land
// passes 15 instead.
void sow(int year, std::int32_t land = 30) {
    set_colors(8, 7);
    game.season = 2;
    game.year = static_cast<std::uint8_t>(year);
    game.land = land;
    sowing_phase();
}

// The first draw below 8 is made to be 1 with and without the squad, so the two scenarios start
// from the same draw and differ by has_rat_squad alone.
void rats(int squad) {
    set_colors(8, 7);
    game.year = 3;
    game.season = 2;
    game.weed = 100;
    game.has_rat_squad = static_cast<std::uint8_t>(squad);
    // Seeding comes last, straight before the phase, so that nothing else can take the chosen
    // draw.
    seed_for([] { return random_below(8) == 1; });
    spring_rats_phase();
}

// The first draw below 8 has to be 3, since 3 + 4 = 7. With 100 weed, 14 at 7 each come to 98 and
// 15 come to 105, which is why the scenarios type 14 for a purchase that goes through and 15 for
// one that is too dear.
void market(std::int32_t land = 30) {
    game.season = 3;
    game.year = 2;
    game.weed = 100;
    game.land = land;
    seed_for([] { return random_below(8) + 4 == 7; });
    land_market_phase();
}

void harvest(std::int32_t sown) {
    set_colors(8, 7);
    game.season = 4;
    game.sown = sown;
    harvest_phase();
}

// Land is set to 1000, far above the people in these scenarios, who number 20 or 100. The
// draws_fit condition must ask for its numbers in the order and with the limits that
// population_phase uses, or the seed it finds will steer the wrong draw.
void count(std::int32_t people, std::int32_t food, const std::function<bool()>& draws_fit) {
    game.season = 4;
    game.people = people;
    game.food_given = food;
    game.land = 1000;
    seed_for(draws_fit);
    population_phase();
}

// Accepts the first seed tried, so seed_for settles on seed 1 and the scenario still repeats
// exactly.
bool any() { return true; }

// Keys for the overthrow ending: its screen, a name should the ruler enter
// the hall of fame, and the hall of fame.
void overthrow_keys(ScriptedBackend& k) { k.type("x").type("name\r").type("x"); }

// The list is handed over while static objects are being built, before main runs. An entry holds
// the scenario's name, the keys it types and the code that sets the state and runs the phase. The
// typed numbers depend on the defaults in the helpers above, so changing a default such as land =
// 30 can turn a refusal into an acceptance.
static RegisterScenarios reg({
    // Feeding.
    {"feeding: accepted, first year with the hint", [](ScriptedBackend& k) { k.type("20\r"); },
     [] { feed(30, 50); }},
    {"feeding: accepted, later year", [](ScriptedBackend& k) { k.type("20\r"); },
     [] { feed(30, 50, 2); }},
    {"feeding: more than the stock", [](ScriptedBackend& k) { k.type("31\rx1").type("20\r"); },
     [] { feed(30, 50); }},
    {"feeding: little left to sow", [](ScriptedBackend& k) { k.type("20\r1"); },
     [] { feed(100, 50); }},
    {"feeding: too little, neighbours not asked", [](ScriptedBackend& k) { k.type("12\r10"); },
     [] { feed(30, 50); }},
    {"feeding: neighbours agree", [](ScriptedBackend& k) { k.type("12\r11x"); },
     [] { feed(30, 100); }},
    {"feeding: neighbours refuse", [](ScriptedBackend& k) { k.type("12\r11x"); },
     [] { feed(30, 0); }},
    {"feeding: empty field", [](ScriptedBackend& k) { k.type("\r0").type("20\r"); },
     [] { feed(30, 50, 2); }},

    // Sowing.
    {"sowing: accepted, first year with the hint", [](ScriptedBackend& k) { k.type("10\r"); },
     [] { sow(1); }},
    {"sowing: accepted, later year", [](ScriptedBackend& k) { k.type("10\r"); },
     [] { sow(2); }},
    {"sowing: all three refusals over the hint",
     [](ScriptedBackend& k) { k.type("40\rx").type("10\r"); }, [] { sow(1); }},
    {"sowing: all three refusals", [](ScriptedBackend& k) { k.type("40\rx").type("10\r"); },
     [] { sow(2); }},
    {"sowing: people and land short", [](ScriptedBackend& k) { k.type("25\rx").type("10\r"); },
     [] { sow(2); }},
    {"sowing: negative free land, settled at nothing", [](ScriptedBackend& k) { k.type("0\rx"); },
     [] { sow(2, 15); }},

    // Spring rats.
    {"spring rats: no squad", [](ScriptedBackend& k) { k.type("x"); }, [] { rats(0); }},
    {"spring rats: with the squad", [](ScriptedBackend& k) { k.type("x"); }, [] { rats(1); }},

    // Land market.
    {"land market: declined", [](ScriptedBackend& k) { k.type("0"); }, [] { market(); }},
    {"land market: odd key, then declined", [](ScriptedBackend& k) { k.type("5").type("0"); },
     [] { market(); }},
    {"land market: bought", [](ScriptedBackend& k) { k.type("1").type("14\r"); },
     [] { market(); }},
    {"land market: too dear", [](ScriptedBackend& k) { k.type("1").type("15\rx").type("0"); },
     [] { market(); }},
    {"land market: sold", [](ScriptedBackend& k) { k.type("2").type("10\r"); },
     [] { market(); }},
    {"land market: sold more than we have",
     [](ScriptedBackend& k) { k.type("2").type("31\rx").type("0"); }, [] { market(); }},
    {"land market: sold from under the people",
     [](ScriptedBackend& k) { k.type("2").type("11\rx").type("0"); }, [] { market(); }},
    {"land market: five digits sold", [](ScriptedBackend& k) { k.type("2").type("99999\rx0"); },
     [] { market(); }},
    {"land market: empty field, more people than land",
     [](ScriptedBackend& k) { k.type("2").type("\rx").type("0"); }, [] { market(10); }},

    // Harvest.
    {"harvest", [](ScriptedBackend& k) { k.type("x"); }, [] { harvest(10); }},
    {"harvest: nothing sown", [](ScriptedBackend& k) { k.type("x"); }, [] { harvest(0); }},

    // Population.
    {"population: births and migrants", [](ScriptedBackend& k) { k.type("x"); },
     [] { count(20, 100, any); }},
    {"population: births only", [](ScriptedBackend& k) { k.type("x"); },
     [] { count(100, 100, any); }},
    {"population: deaths", [](ScriptedBackend& k) { k.type("x"); },
     [] { count(100, 85, any); }},
    {"population: starvation, the ruler stays", [](ScriptedBackend& k) { k.type("x"); },
     [] {
         // The value of the first draw does not matter, but it has to be taken so that the second
         // one lines up with the draw that decides the ruler's fate. Anything but 1 there keeps
         // the ruler.
         count(100, 30, [] {
             random_below(50);
             return random_below(2) != 1;
         });
     }},
    {"population: starvation, overthrown",
     [](ScriptedBackend& k) {
         // The population screen takes the first key. The keys of the ending must follow it in
         // this order, because the script is read from front to back.
         k.type("x");
         overthrow_keys(k);
     },
     [] {
         // The same two draws as in the scenario above with the second condition turned round:
         // here a 1 overthrows the ruler.
         count(100, 30, [] {
             random_below(50);
             return random_below(2) == 1;
         });
     }},
    {"population: overthrown at once", overthrow_keys, [] { count(100, 0, any); }},
    {"population: well fed, nothing changes", [](ScriptedBackend&) {},
     [] { count(20, 200, any); }},
});

}  // namespace
}  // namespace kel::test
