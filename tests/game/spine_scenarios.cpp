// Screen scenarios of the start-up, the winter menu, the info menu, the
// saved games and the hall of fame.
#include "base/atomic_write.h"
#include "console/toolkit.h"
#include "game/season.h"
#include "harness.h"
#include "listed_draws.h"
#include "model/game_state.h"
#include "phases/harvest.h"
#include "screen_scenarios.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

// Ten entries of three lines each, the last a negative number. The names are 19 characters, 18
// letters and spaces plus a digit, and stay 19 bytes once write_lines has turned them into CP866.
// The numbers run from -123456 up to -123447.
void long_scores() {
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) {
        lines.push_back("Длинное имя правит" + std::to_string(i));
        lines.push_back("(Государство)");
        lines.push_back(std::to_string(-123456 + i));
    }
    write_lines("scores", lines);
}

// Each entry gives a name, the keys to queue, the code that uses them and, where the turn draws
// random numbers, the list of those draws in order.
const RegisterScenarios spine({
    {"load offer: new game", [](ScriptedBackend& k) { k.type("0"); },
     [] {
         set_colors(8, 7);
         offer_load();
     }},
    {"load offer: bad names, then a game",
     [](ScriptedBackend& k) {
         // Only bad.sav and 12345678.sav are written below, so "nothere" names a missing file and
         // "bad" one with a single line. The last name has a full 21-line game.
         k.type("1").type("../x").enter().type("nothere").enter().type("bad").enter().type("12345678").enter();
     },
     [] {
         write_file("bad.sav", "x\r\n");
         std::vector<std::string> lines(21, "1");
         write_lines("12345678.sav", lines);
         set_colors(8, 7);
         offer_load();
     }},
    {"save: bad name, failed write, saved",
     [](ScriptedBackend& k) { k.type(".x").enter().type("abcdefgh").enter().type("ok").enter(); },
     [] {
         // The hook keeps its own copy of the counter, which moves only at a "rename" step. The
         // first rename gets 101 and later ones 0, so "abcdefgh" fails and "ok" goes through.
         int calls = 0;
         file_fault_hook = [calls](std::string_view step) mutable {
             return step == "rename" && calls++ == 0 ? 101 : 0;
         };
         set_colors(8, 7);
         // The hook is global: if an exception left it set, it would reach into the saves of later
         // scenarios.
         try {
             save_game();
         } catch (...) {
             file_fault_hook = nullptr;
             throw;
         }
         file_fault_hook = nullptr;
     }},
    {"winter menu, quit box, cancelled save, hall of fame",
     [](ScriptedBackend& k) {
         k.type("x").f1().type("0").esc().type("0").esc().type("1").enter();
         k.type("1234567890123456789\rx");
     },
     [] {
         long_scores();
         game.people = 2000000000;
         winter_main_menu();
         winter_main_menu();
         winter_main_menu();
     }},
    {"info menu: report, expenses, guide",
     [](ScriptedBackend& k) {
         k.type("1x1x2x9");
         for (int i = 0; i < 80; ++i) k.type(" ");
         k.type("0");
     },
     [] {
         // Six-digit stocks: as large as a long reign makes them.
         game.people = 999999;
         // Five digits and the minus sign are as wide as 999999.
         game.land = -99999;
         game.weed = 999999;
         game.bottles = 999999;
         game.nb_people = 999999;
         game.nb_land = 999999;
         game.nb_bottles = 999999;
         game.relations = 15;
         game.has_punks = game.has_rat_squad = game.has_agri_minister = game.has_protection =
             game.has_culture_minister = 1;
         game.punk_upkeep = 9999;
         set_colors(1, 7);
         show_info_menu();
     }},
    {"retirement",
     [](ScriptedBackend& k) { k.type("x\rx"); },
     // The attitudes drift (2 of 5, 1 of 3: no change), and the ruler
     // retires (1 of 90 - 88).
     [] {
         // The year fixes the third listed draw: 90 - 88 = 2 gives below(2, 1). Another year needs
         // another list.
         game.year = 88;
         game.season = 3;
         play_season_turn();
     },
     {below(5, 2), below(3, 1), below(2, 1)}},
    {"death",
     [](ScriptedBackend& k) { k.type("x\rx"); },
     // No retirement (0 of 90 - 98), and death (1 of 100 - 98).
     [] {
         // Here the retirement draw has the bound 90 - 98 = -8 and still takes its place in the
         // list, before the death draw of 100 - 98 = 2.
         game.year = 98;
         game.season = 3;
         play_season_turn();
     },
     {below(5, 2), below(3, 1), below(-8, 0), below(2, 1)}},
    {"overthrow and a long name in the hall of fame",
     [](ScriptedBackend& k) { k.type("x").type_utf8("ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ").enter().type("x"); },
     [] {
         game.people = 5000;
         overthrow_ending();
     }},
});

}  // namespace
}  // namespace kel::test
