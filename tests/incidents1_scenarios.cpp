// The screens of the hiring offers, the gopnik raid, the ambassador, the
// summer rats, the police raid and the police roof, along each of their
// paths.
#include "incidents1_draws.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/ambassador.h"
#include "phases/gopnik_raid.h"
#include "phases/hiring_offers.h"
#include "phases/rats_police.h"
#include "screen_scenarios.h"

namespace kel::test {
namespace {

// The five raid scenarios start here and differ only in the keys typed and in weed: 1000 for the
// victory, 30 for the others.
void raid(int weed) {
    game.year = 11;
    game.season = 1;
    game.weed = weed;
    gopnik_raid_phase();
}

// Sets the date without starting a phase, so that a scenario can add crops, people or the squad
// before it calls one.
void summer(int year) {
    game.year = static_cast<std::uint8_t>(year);
    game.season = 3;
}

// Each search takes the lowest seed, from 1 up, whose first draws fit; here the first draw below
// 12 must be 1. These constants must stay above reg, because a file's objects are initialised from
// top to bottom and the table reads their values.
const std::uint32_t minister_seed = seed_where(draw_is(12, 1));
const std::uint32_t squad_seed = seed_where(draw_is(18, 1));
const std::uint32_t raid_seed = seed_where(draw_is(17, 1));
const std::uint32_t ambassador_seed = seed_where(draw_is(7, 1));
const std::uint32_t rats_seed = seed_where(draw_is(8, 1));
// The second draw is made only after the first has given 1, so it tests the generator's second
// step.
const std::uint32_t rats_squad_seed =
    seed_where([] { return random_below(8) == 1 && random_below(2) == 1; });
const std::uint32_t police_seed = seed_where(draw_is(22, 1));
// The comma makes the draw below 20 and throws its value away, only to move the generator on. The
// third draw must then be at least 2: 1 / 2 is 0 and fails, 2 / 2 is 1 and passes.
const std::uint32_t police_burn_seed = seed_where([] {
    return random_below(22) == 1 && (random_below(20), random_below(100) / 2 > 0);
});
const std::uint32_t roof_seed = seed_where(draw_is(20, 1));

RegisterScenarios reg({
    {"minister offer: accepted", [](ScriptedBackend& k) { k.type("1"); },
     [] {
         game.year = 12;
         agri_minister_offer_phase();
     },
     minister_seed},
    {"minister offer: declined", [](ScriptedBackend& k) { k.type("0"); },
     [] {
         game.year = 30;
         agri_minister_offer_phase();
     },
     minister_seed},
    {"rat squad offer: accepted", [](ScriptedBackend& k) { k.type("1"); },
     [] {
         game.year = 16;
         rat_squad_offer_phase();
     },
     squad_seed},
    {"rat squad offer: declined", [](ScriptedBackend& k) { k.type("0"); },
     [] {
         game.year = 40;
         rat_squad_offer_phase();
     },
     squad_seed},
    {"gopnik raid: nobody hired, defeat", [](ScriptedBackend& k) { k.type("0\r "); },
     [] { raid(30); }, raid_seed},
    {"gopnik raid: victory", [](ScriptedBackend& k) { k.type("200\r "); }, [] { raid(1000); },
     raid_seed},
    {"gopnik raid: too many to pay, then defeat", [](ScriptedBackend& k) { k.type("999\r 3\r "); },
     [] { raid(30); }, raid_seed},
    {"gopnik raid: not a number, then defeat", [](ScriptedBackend& k) { k.type("12x\r 0\r "); },
     [] { raid(30); }, raid_seed},
    {"gopnik raid: an empty line before the count", [](ScriptedBackend& k) { k.type("\r0\r "); },
     [] { raid(30); }, raid_seed},
    {"ambassador: land given", [](ScriptedBackend& k) { k.type("1 "); },
     [] {
         summer(10);
         ambassador_phase();
     },
     ambassador_seed},
    {"ambassador: refused", [](ScriptedBackend& k) { k.type("0 "); },
     [] {
         summer(10);
         ambassador_phase();
     },
     ambassador_seed},
    {"summer rats: half eaten", [](ScriptedBackend& k) { k.type(" "); },
     [] {
         summer(5);
         game.sown = 40;
         summer_rats_phase();
     },
     rats_seed},
    {"summer rats: the squad holds them to a quarter", [](ScriptedBackend& k) { k.type(" "); },
     [] {
         summer(20);
         // The same 40 sown as in the scenario before, now with the squad; rats_squad_seed fixes
         // the second draw as well as the first.
         game.sown = 40;
         game.has_rat_squad = 1;
         summer_rats_phase();
     },
     rats_squad_seed},
    {"police raid: people hauled off, nothing burnt", [](ScriptedBackend& k) { k.type(" "); },
     [] {
         summer(11);
         game.sown = 0;
         police_raid_phase();
     },
     police_seed},
    {"police raid: crops burnt", [](ScriptedBackend& k) { k.type(" "); },
     [] {
         summer(11);
         // The 20 people and 100 sown equal the counts in the search for police_burn_seed. Change
         // them together, since the same seed can give another value when the count differs.
         game.people = 20;
         game.sown = 100;
         police_raid_phase();
     },
     police_burn_seed},
    {"police roof offer: accepted", [](ScriptedBackend& k) { k.type("1"); },
     [] {
         game.year = 21;
         game.bottles = 150;
         protection_offer_phase();
     },
     roof_seed},
    {"police roof offer: refused", [](ScriptedBackend& k) { k.type("0"); },
     [] {
         game.year = 21;
         game.bottles = 150;
         protection_offer_phase();
     },
     roof_seed},
    {"police roof lost", [](ScriptedBackend& k) { k.type(" "); },
     [] {
         game.bottles = 2;
         // Set by hand, so the lapse is played without going through the offer first. This entry
         // is the only one that names no seed.
         game.has_protection = 1;
         protection_lapse_phase();
     }},
});

}  // namespace
}  // namespace kel::test
