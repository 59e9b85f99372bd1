// Screen scenarios of the farming year: every path of the feeding, sowing,
// rats, land market, harvest and population screens.
#include <cstdint>
#include <functional>

#include "console/toolkit.h"
#include "listed_draws.h"
#include "model/game_state.h"
#include "phases/feeding.h"
#include "phases/harvest.h"
#include "phases/land_market.h"
#include "phases/sowing.h"
#include "screen_scenarios.h"

namespace kel::test {
namespace {

// Season is left as the game starts it, and feeding plays in winter only. Stock and people are not
// set either, so the amounts typed count on 30 t and 20 people: 20 is the full norm, 12 too
// little, 31 over the stock. Relations of 100 make the neighbours agree whatever the draw of 100
// gives, and 0 makes them refuse.
void feed(std::int32_t land, std::int32_t relations, int year = 1) {
    game.year = static_cast<std::uint8_t>(year);
    game.land = land;
    game.relations = relations;
    feeding_phase();
}

// The colours come first because the sowing screen keeps those in effect. With 20 people, 30 ha
// leave 10 ha free: 10 passes, 25 fails on people and land, and 40 fails on the 30 t stock as
// well. Land of 15 gives -5 ha free, where not even 0 can pass.
void sow(int year, std::int32_t land = 30) {
    set_colors(8, 7);
    game.season = 2;
    game.year = static_cast<std::uint8_t>(year);
    game.land = land;
    sowing_phase();
}

// Year 3 in spring is the earliest the rats' draw is made; in an earlier year the phase would show
// nothing. The 100 t store is the bound of the second draw, which sets how much is eaten.
void rats(int squad) {
    set_colors(8, 7);
    game.year = 3;
    game.season = 2;
    game.weed = 100;
    game.has_rat_squad = static_cast<std::uint8_t>(squad);
    spring_rats_phase();
}

// Year 2 is the first with a market. With 20 people on 30 ha, selling 10 ha passes, 11 would leave
// people without land and 31 is more than is owned. At 10 ha even the empty field is refused.
void market(std::int32_t land = 30) {
    game.season = 3;
    game.year = 2;
    game.weed = 100;
    game.land = land;
    land_market_phase();
}

// The harvest also shows in the colours in effect, hence the call before the phase.
void harvest(std::int32_t sown) {
    set_colors(8, 7);
    game.season = 4;
    game.sown = sown;
    harvest_phase();
}

// The outcome follows from food * 10 / people: 100 t for 20 gives 50 (births and migrants), 100
// for 100 gives 10 (births only), 85 gives 8 (deaths), 30 gives 3 (starvation). Land of 1000 keeps
// the final cut of people to land from hiding the change.
void count(std::int32_t people, std::int32_t food) {
    game.season = 4;
    game.people = people;
    game.food_given = food;
    game.land = 1000;
    population_phase();
}

// The rats come (1 of 8); the land costs 4 + 3 of 8 = 7 t a hectare.
const std::vector<Listed> rats_come = {below(8, 1)};
// At 7 t the 100 t stock buys 14 ha for 98 t, while 15 would cost 105. One draw is enough even
// when a refused trade leads back to the menu, as the price holds for the whole phase.
const std::vector<Listed> price_7 = {below(8, 3)};

// Keys for the overthrow ending: its screen, a name should the ruler enter
// the hall of fame, and the hall of fame.
void overthrow_keys(ScriptedBackend& k) { k.type("x").type("name\r").type("x"); }

// Each entry holds a name, the keys to script, the piece to play and, where chance decides the
// path, the draws in the order they are made. The table must stay below the draw lists: statics in
// one file are initialised from top to bottom, and it reads them while being built.
static RegisterScenarios reg({
    // Feeding.
    {"feeding: accepted, first year with the hint", [](ScriptedBackend& k) { k.type("20\r"); }, [] { feed(30, 50); }},
    {"feeding: accepted, later year", [](ScriptedBackend& k) { k.type("20\r"); }, [] { feed(30, 50, 2); }},
    {"feeding: more than the stock", [](ScriptedBackend& k) { k.type("31\rx1").type("20\r"); }, [] { feed(30, 50); }},
    {"feeding: little left to sow", [](ScriptedBackend& k) { k.type("20\r1"); }, [] { feed(100, 50); }},
    {"feeding: too little, neighbours not asked", [](ScriptedBackend& k) { k.type("12\r10"); }, [] { feed(30, 50); }},
    {"feeding: neighbours agree", [](ScriptedBackend& k) { k.type("12\r11x"); }, [] { feed(30, 100); }},
    {"feeding: neighbours refuse", [](ScriptedBackend& k) { k.type("12\r11x"); }, [] { feed(30, 0); }},
    {"feeding: empty field", [](ScriptedBackend& k) { k.type("\r0").type("20\r"); }, [] { feed(30, 50, 2); }},

    // Sowing.
    {"sowing: accepted, first year with the hint", [](ScriptedBackend& k) { k.type("10\r"); }, [] { sow(1); }},
    {"sowing: accepted, later year", [](ScriptedBackend& k) { k.type("10\r"); }, [] { sow(2); }},
    {"sowing: all three refusals over the hint", [](ScriptedBackend& k) { k.type("40\rx").type("10\r"); },
     [] { sow(1); }},
    {"sowing: all three refusals", [](ScriptedBackend& k) { k.type("40\rx").type("10\r"); }, [] { sow(2); }},
    {"sowing: people and land short", [](ScriptedBackend& k) { k.type("25\rx").type("10\r"); }, [] { sow(2); }},
    {"sowing: negative free land, settled at nothing", [](ScriptedBackend& k) { k.type("0\rx"); }, [] { sow(2, 15); }},

    // Spring rats.
    {"spring rats: no squad", [](ScriptedBackend& k) { k.type("x"); }, [] { rats(0); }, rats_come},
    {"spring rats: with the squad", [](ScriptedBackend& k) { k.type("x"); }, [] { rats(1); }, rats_come},

    // Land market.
    {"land market: declined", [](ScriptedBackend& k) { k.type("0"); }, [] { market(); }, price_7},
    {"land market: odd key, then declined", [](ScriptedBackend& k) { k.type("5").type("0"); }, [] { market(); },
     price_7},
    {"land market: bought", [](ScriptedBackend& k) { k.type("1").type("14\r"); }, [] { market(); }, price_7},
    {"land market: too dear", [](ScriptedBackend& k) { k.type("1").type("15\rx").type("0"); }, [] { market(); },
     price_7},
    {"land market: sold", [](ScriptedBackend& k) { k.type("2").type("10\r"); }, [] { market(); }, price_7},
    {"land market: sold more than we have", [](ScriptedBackend& k) { k.type("2").type("31\rx").type("0"); },
     [] { market(); }, price_7},
    {"land market: sold from under the people", [](ScriptedBackend& k) { k.type("2").type("11\rx").type("0"); },
     [] { market(); }, price_7},
    {"land market: five digits sold", [](ScriptedBackend& k) { k.type("2").type("99999\rx0"); }, [] { market(); },
     price_7},
    {"land market: empty field, more people than land", [](ScriptedBackend& k) { k.type("2").type("\rx").type("0"); },
     [] { market(10); }, price_7},

    // Harvest.
    {"harvest", [](ScriptedBackend& k) { k.type("x"); }, [] { harvest(10); }},
    {"harvest: nothing sown", [](ScriptedBackend& k) { k.type("x"); }, [] { harvest(0); }},

    // Population.
    {"population: births and migrants", [](ScriptedBackend& k) { k.type("x"); }, [] { count(20, 100); }},
    {"population: births only", [](ScriptedBackend& k) { k.type("x"); }, [] { count(100, 100); }},
    {"population: deaths", [](ScriptedBackend& k) { k.type("x"); }, [] { count(100, 85); }},
    {"population: starvation, the ruler stays",
     [](ScriptedBackend& k) { k.type("x"); },
     // 1 + 20 of 50 die, and the overthrow's draw of 2 is not 1.
     [] { count(100, 30); },
     {below(50, 20), below(2, 0)}},
    {"population: starvation, overthrown",
     [](ScriptedBackend& k) {
         // This key answers the wait after the death toll. An overthrow at once has no such wait,
         // so that scenario passes overthrow_keys alone.
         k.type("x");
         overthrow_keys(k);
     },
     [] { count(100, 30); },
     {below(50, 20), below(2, 1)}},
    {"population: overthrown at once", overthrow_keys, [] { count(100, 0); }},
    {"population: well fed, nothing changes", [](ScriptedBackend&) {}, [] { count(20, 200); }},
});

}  // namespace
}  // namespace kel::test
