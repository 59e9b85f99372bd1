// Every path of the thieves', punks', war, islands, dragon, revolution,
// culture minister's and terror screens, for the data tests.
#include "listed_draws.h"
#include "model/game_state.h"
#include "phases/culture_minister.h"
#include "phases/islands_dragon_terror.h"
#include "phases/revolution.h"
#include "phases/thieves_punks.h"
#include "phases/war.h"
#include "screen_scenarios.h"

namespace kel::test {
namespace {

// A guard's draw that lets its phase run.
std::vector<Listed> first_draw_one(int count) { return {below(count, 1)}; }

// The returned function keeps only the pointer, so the text must outlive it. String literals do; a
// temporary string's `c_str()` would not.
auto keys_of(const char* typed) {
    return [typed](ScriptedBackend& k) { k.type(typed); };
}

// These lists must stay above `reg`. Objects at namespace scope in one file are built from top to
// bottom, so a list defined below it would be read before it exists.
const std::vector<Listed> thieves = first_draw_one(25);
const std::vector<Listed> punk_visit = first_draw_one(28);
// Any draw of 8 but 0 makes the summer visit smoke the sowing.
const std::vector<Listed> punk_smoking = {below(28, 1), below(8, 5)};
const std::vector<Listed> punk_arrival = first_draw_one(40);
const std::vector<Listed> declaration = first_draw_one(10);
const std::vector<Listed> dragon = first_draw_one(28);
const std::vector<Listed> revolution = first_draw_one(18);
// The second draw is the top one of 100 and goes with the lost revolution.
const std::vector<Listed> revolution_highest_draw = {below(18, 1), below(100, 99)};
const std::vector<Listed> culture_offer = first_draw_one(17);
const std::vector<Listed> striptease = first_draw_one(61);
const std::vector<Listed> festival = first_draw_one(46);
const std::vector<Listed> terror = first_draw_one(30);

void at_war(std::int32_t people, std::int32_t nb_people) {
    game.year = 30;
    game.at_war = 1;
    game.people = people;
    game.nb_people = nb_people;
    game.land = 10000;
    game.nb_land = 10000;
    // A mood of 50 keeps the offended punks out of the fighting, as they strike only below 35. A
    // scenario that wants them must lower the mood after this call.
    game.punk_mood = 50;
}

// The three revolution scenarios share this setting and differ only in the crowds, the answer and
// the draws.
void revolution_offer(std::int32_t people, std::int32_t nb_people) {
    game.year = 28;
    game.relations = 50;
    game.people = people;
    game.nb_people = nb_people;
    revolution_phase();
}

void festival_with(std::uint8_t agri) {
    game.has_culture_minister = 1;
    game.has_agri_minister = agri;
    rock_festival_phase();
}

RegisterScenarios reg({
    {"thieves: let them have the weed", keys_of("1x"),
     [] {
         game.year = 6;
         // The thieves take 1 plus a draw of 250, a twentieth of the store.
         game.weed = 5000;
         thieves_phase();
     },
     thieves},
    {"thieves: take it back", keys_of("0x"),
     [] {
         game.year = 29;
         thieves_phase();
     },
     thieves},
    {"punks smoke the summer sowing", keys_of("x"),
     [] {
         // Smoking needs season 3 as well as a draw other than 0.
         game.season = 3;
         game.has_punks = 1;
         punk_visit_phase();
     },
     punk_smoking},
    {"punks leave with a gift", keys_of("x"),
     [] {
         // In winter the punks leave whatever the draw of 8 gives, so listing the guard's draw is
         // enough.
         game.season = 1;
         game.has_punks = 1;
         punk_visit_phase();
     },
     punk_visit},
    {"punks arrive and stay", keys_of("1x"),
     [] {
         // The group is twice 1 plus a draw of 100, so from 2 to 200 punks.
         game.year = 98;
         game.punk_mood = 60;
         punk_arrival_phase();
     },
     punk_arrival},
    {"punks arrive and are sent away", keys_of("0x"),
     [] {
         game.year = 98;
         punk_arrival_phase();
     },
     punk_arrival},
    {"war front: the war goes on", keys_of("x"),
     [] {
         // Each side loses at most 10 people, far from the ratio of more than three to one that
         // ends a war. No treaty screen follows, so one key is enough.
         at_war(100, 100);
         war_front_phase();
     }},
    {"war front: the staying punks fight", keys_of("x"),
     [] {
         at_war(50000, 50000);
         // 300 punks kill 301 to 600 enemies, too few among 50000 to end the war.
         game.has_punks = 1;
         game.punk_upkeep = 300;
         war_front_phase();
     }},
    {"war front: the offended punks strike", keys_of("x"),
     [] {
         at_war(20000, 20000);
         game.punk_mood = 0;
         war_front_phase();
     }},
    {"war front: the crowd capitulates", keys_of("xx"),
     [] {
         // The outcome holds for any draws: the enemy loses 1, and our loss is cut so that one
         // person remains, giving 1 against 999. The second key closes the treaty screen.
         at_war(1, 1000);
         war_front_phase();
     }},
    {"war front: the neighbours capitulate", keys_of("xx"),
     [] {
         // The enemy's loss is cut to the single person it has and we lose 1, so it ends at 999
         // against 0 on any draws.
         at_war(1000, 1);
         war_front_phase();
     }},
    {"war declared", keys_of("x"),
     [] {
         game.year = 17;
         game.relations = 10;
         game.people = 50;
         // The first strike, a draw of 50 / 9 = 5, is not listed. It does not change the page,
         // which never prints it.
         game.nb_people = 100;
         war_declaration_phase();
     },
     declaration},
    {"islands given up", keys_of("1x"),
     [] {
         game.year = 24;
         islands_phase();
     }},
    {"islands split", keys_of("2x"),
     [] {
         game.year = 24;
         islands_phase();
     }},
    {"islands taken", keys_of("0x"),
     [] {
         game.year = 24;
         islands_phase();
     }},
    {"islands: a wrong key draws the dispute again", keys_of("\x1bx1x"),
     [] {
         // Esc and x choose nothing; the 1 then gives the islands up and the last x closes the
         // notice. In the literal, `\x1b` ends before the x because x is no hex digit; a digit or
         // a letter from a to f there would become part of the escape.
         game.year = 24;
         islands_phase();
     }},
    {"dragon", keys_of("x"),
     [] {
         game.year = 32;
         dragon_phase();
     },
     dragon},
    {"terror attack", keys_of("x"),
     [] {
         game.year = 15;
         game.relations = 10;
         game.people = 30000;
         game.nb_people = 10;
         terror_phase();
     },
     terror},
    {"revolution declined", keys_of("0"), [] { revolution_offer(1000, 1000); }, revolution},
    {"revolution won", keys_of("1x"), [] { revolution_offer(1000, 1000); }, revolution},
    {"revolution lost", keys_of("1x"), [] { revolution_offer(1500, 1000); }, revolution_highest_draw},
    {"culture minister hired", keys_of("1"),
     [] {
         game.year = 16;
         culture_offer_phase();
     },
     culture_offer},
    {"culture minister declined", keys_of("0"),
     [] {
         game.year = 16;
         culture_offer_phase();
     },
     culture_offer},
    {"striptease", keys_of("xxx"),
     [] {
         game.has_culture_minister = 1;
         striptease_phase();
     },
     striptease},
    {"rolling club", keys_of("x"),
     [] {
         game.has_culture_minister = 1;
         game.year = 27;
         game.season = 2;
         rolling_club_phase();
     }},
    {"rock festival with the minister of agriculture", keys_of("1x"), [] { festival_with(1); }, festival},
    {"rock festival without the minister of agriculture", keys_of("1x"), [] { festival_with(0); }, festival},
    {"rock festival refused", keys_of("0x"), [] { festival_with(0); }, festival},
});

}  // namespace
}  // namespace kel::test
