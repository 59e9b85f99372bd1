// The screens of the hiring offers, the gopnik raid, the ambassador, the
// summer rats, the police raid and the police roof, along each of their
// paths.
#include "listed_draws.h"
#include "model/game_state.h"
#include "phases/ambassador.h"
#include "phases/gopnik_raid.h"
#include "phases/hiring_offers.h"
#include "phases/rats_police.h"
#include "screen_scenarios.h"

namespace kel::test {
namespace {

// Runs the whole raid, not just its setup. The weed pays the fighters: at 2 t a head 30 t covers
// 15 of them, so 999 is too many and 3 can be hired, while 1000 t covers the 200 of the victory.
void raid(int weed) {
    game.year = 11;
    game.season = 1;
    game.weed = weed;
    gopnik_raid_phase();
}

// Only sets the date; the scenario adds its other fields and calls the phase itself. Season 3 is
// summer, and the year is narrowed to the byte it is stored in.
void summer(int year) {
    game.year = static_cast<std::uint8_t>(year);
    game.season = 3;
}

// The guards' draws that let each phase run, and the draws that take it
// down one path.
const std::vector<Listed> minister_comes = {below(12, 1)};
// In below(n, v) n is the count drawn from and v the number it gives, from 0 to n - 1. The guards
// here let their phase run on a 1.
const std::vector<Listed> squad_offered = {below(18, 1)};
const std::vector<Listed> raid_comes = {below(17, 1)};
// A band of 22 at 2 t a head.
const std::vector<Listed> raid_of_22 = {below(17, 1), below(9, 0), below(3, 0)};
const std::vector<Listed> ambassador_comes = {below(7, 1)};
const std::vector<Listed> rats_come = {below(8, 1)};
// The second draw is made only when there is a squad; a 1 means that it holds the rats.
const std::vector<Listed> rats_held_by_the_squad = {below(8, 1), below(2, 1)};
const std::vector<Listed> police_come = {below(22, 1)};
// 6 of 20 people and 60 of 100 t: 2 arrested, 30 t burnt.
const std::vector<Listed> police_burn = {below(22, 1), below(20, 6), below(100, 60)};
const std::vector<Listed> roof_offered = {below(20, 1)};

// Takes the first list by value, so joining leaves the shared constant as it was: raid_of_22
// starts two scenarios. The order counts, because the raid's own draws come before those of the
// fight.
std::vector<Listed> then(std::vector<Listed> a, const std::vector<Listed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Must stay below the lists above: namespace-scope objects of one file are initialised in the
// order of their definitions, and building this table already reads those lists. An entry holds a
// name, the keys, the code to play and the draws, which the last entry leaves out because its
// phase makes none.
RegisterScenarios reg({
    {"minister offer: accepted", [](ScriptedBackend& k) { k.type("1"); },
     [] {
         game.year = 12;
         agri_minister_offer_phase();
     },
     minister_comes},
    {"minister offer: declined", [](ScriptedBackend& k) { k.type("0"); },
     [] {
         game.year = 30;
         agri_minister_offer_phase();
     },
     minister_comes},
    {"rat squad offer: accepted", [](ScriptedBackend& k) { k.type("1"); },
     [] {
         game.year = 16;
         rat_squad_offer_phase();
     },
     squad_offered},
    {"rat squad offer: declined", [](ScriptedBackend& k) { k.type("0"); },
     [] {
         game.year = 40;
         rat_squad_offer_phase();
     },
     squad_offered},
    {"gopnik raid: nobody hired, defeat", [](ScriptedBackend& k) { k.type("0\r "); }, [] { raid(30); }, raid_comes},
    // Every enemy falls.
    {"gopnik raid: victory", [](ScriptedBackend& k) { k.type("200\r "); }, [] { raid(1000); },
     then(raid_of_22, times(22, below(2, 1)))},
    // The three hired fall.
    {"gopnik raid: too many to pay, then defeat", [](ScriptedBackend& k) { k.type("999\r 3\r "); }, [] { raid(30); },
     then(raid_of_22, times(3, below(2, 0)))},
    {"gopnik raid: not a number, then defeat", [](ScriptedBackend& k) { k.type("12x\r 0\r "); }, [] { raid(30); },
     raid_comes},
    {"gopnik raid: an empty line before the count", [](ScriptedBackend& k) { k.type("\r0\r "); }, [] { raid(30); },
     raid_comes},
    {"ambassador: land given", [](ScriptedBackend& k) { k.type("1 "); },
     [] {
         summer(10);
         ambassador_phase();
     },
     ambassador_comes},
    {"ambassador: refused", [](ScriptedBackend& k) { k.type("0 "); },
     [] {
         summer(10);
         ambassador_phase();
     },
     ambassador_comes},
    {"summer rats: half eaten", [](ScriptedBackend& k) { k.type(" "); },
     [] {
         summer(5);
         // Half of 40 goes, so 20 t stay.
         game.sown = 40;
         summer_rats_phase();
     },
     rats_come},
    {"summer rats: the squad holds them to a quarter", [](ScriptedBackend& k) { k.type(" "); },
     [] {
         summer(20);
         // With the squad holding, a quarter of 40 goes and 30 t stay. Without has_rat_squad the
         // second listed draw would not be asked for.
         game.sown = 40;
         game.has_rat_squad = 1;
         summer_rats_phase();
     },
     rats_held_by_the_squad},
    {"police raid: people hauled off, nothing burnt", [](ScriptedBackend& k) { k.type(" "); },
     [] {
         summer(11);
         // With nothing sown nothing can burn, whatever the draw gives.
         game.sown = 0;
         police_raid_phase();
     },
     police_come},
    {"police raid: crops burnt", [](ScriptedBackend& k) { k.type(" "); },
     [] {
         summer(11);
         // These two values are the counts in police_burn, below(20, 6) and below(100, 60); change
         // them together.
         game.people = 20;
         game.sown = 100;
         police_raid_phase();
     },
     police_burn},
    {"police roof offer: accepted", [](ScriptedBackend& k) { k.type("1"); },
     [] {
         game.year = 21;
         game.bottles = 150;
         protection_offer_phase();
     },
     roof_offered},
    {"police roof offer: refused", [](ScriptedBackend& k) { k.type("0"); },
     [] {
         game.year = 21;
         game.bottles = 150;
         protection_offer_phase();
     },
     roof_offered},
    {"police roof lost", [](ScriptedBackend& k) { k.type(" "); },
     [] {
         // Two bottles are one short of the yearly price of 3, so the roof is lost.
         game.bottles = 2;
         game.has_protection = 1;
         protection_lapse_phase();
     }},
});

}  // namespace
}  // namespace kel::test
