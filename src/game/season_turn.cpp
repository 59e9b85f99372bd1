/*
 * Plays one season of the reign. play_season_turn drifts the two attitudes, draws whether the
 * reign ends by age, shows the New Year and the winter menu, then runs the phases in a fixed
 * order. What the steps share is the global game, where a key just read also stays in last_key for
 * the caller to test. Retirement, death and a confirmed quit leave through end_program and never
 * come back to the turn.
 */
#include "base/catalogue.h"
#include "base/wrap.h"
#include "console/colors.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/toolkit.h"
#include "game/new_year.h"
#include "game/season.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/ambassador.h"
#include "phases/culture_minister.h"
#include "phases/feeding.h"
#include "phases/gopnik_raid.h"
#include "phases/harvest.h"
#include "phases/hiring_offers.h"
#include "phases/islands_dragon_terror.h"
#include "phases/land_market.h"
#include "phases/phase_trace.h"
#include "phases/rats_police.h"
#include "phases/revolution.h"
#include "phases/sowing.h"
#include "phases/thieves_punks.h"
#include "phases/war.h"
#include "screens/end_notes.h"
#include "screens/key_choice.h"
#include "screens/screens.h"

namespace kel {

// Relations are drawn before the punks' mood. A game replayed from a seed depends on that order,
// since swapping the draws would hand each attitude the other's random number. A draw of 4 moves
// relations by +2, a draw of 0 by -2.
void attitude_drift() {
    // A loaded game may hold any attitude: the step never wraps it, and the
    // clamps below bring it into 0..100.
    game.relations = add_saturating(game.relations, random_below(5) - 2);
    game.punk_mood = add_saturating(game.punk_mood, random_below(3) - 1);
    clamp_attitude(game.punk_mood);
    clamp_attitude(game.relations);
}

namespace {

// The ending is noted before the hall of fame is shown, and end_program then unwinds to
// run_program, so nothing after the call in the turn is reached.
[[noreturn]] void retirement() {
    note_phase("retirement");
    note_reign_end(ReignEnd::retirement);
    show_text_screen("temp.asc");
    goto_xy(20, 10);
    write_str("На "_t);
    write_count(game.year, "-м году правления ваш наследник"_p);
    write_at(21, 11, "отправил вас на заслуженный отдых."_t);
    read_key();
    show_hall_of_fame();
    end_program(0);
}

[[noreturn]] void death() {
    note_phase("death");
    note_reign_end(ReignEnd::death);
    show_text_screen("temp.asc");
    goto_xy(10, 10);
    write_str("С прискорбием сообщаем, что на "_t);
    write_count(game.year, "-м году правления"_p);
    write_at(2, 11, "скончался наш великий правитель... Король умер. Да здравствует король!"_t);
    read_key();
    show_hall_of_fame();
    end_program(0);
}

// wait_key_of leaves the answer in game.last_key. On '0' this simply returns; the menu does not
// open again and the season goes on, with '0' in last_key in place of the Esc that would end the
// season loop.
void quit_confirmation() {
    draw_box(35, 8, 29, 5, {.double_line = true, .cleared = true});
    write_at(39, 9, "Стопудово хочешь выйти?"_t);
    write_at(38, 11, "[1] - Да-а-а! ХАЧУУУ!!!"_t);
    write_at(38, 12, "[0] - Ой! Блин! Гоню!..."_t);
    wait_key_of('1', '0');
    if (game.last_key == '1') {
        save_game();
        // The name was cancelled: the reign goes to the hall of fame.
        show_hall_of_fame();
        note_reign_end(ReignEnd::quit);
        end_program(0);
    }
}

}  // namespace

void winter_main_menu() {
    note_phase("winter_main_menu");
    while (key_pressed()) game.last_key = read_key();
    bool menu_done = false;
    set_colors(dark_grey, light_grey);
    while (!menu_done) {
        // Leaving is the default: only F1 sets this back to false, to draw the menu again once the
        // info screen has closed.
        menu_done = true;
        show_text_screen("main.asc");
        draw_box(22, 2, 54, 21);
        text_color(blue);
        write_at(40, 6, "F1 - Посмотреть..."_t);
        write_at(40, 18, "ESC - Выход из игры"_t);
        write_at(30, 20, "ЛЮБАЯ ДРУГАЯ КЛАВИША - ПРОДОЛЖИТЬ ИГРУ"_t);
        game.last_key = read_key();
        // A zero announces an extended key whose scan code comes with the next read. Without the
        // second read that code would stay queued and answer some later question. Extended keys
        // other than F1 continue the game.
        if (game.last_key == 0) {
            game.last_key = read_key();
            if (game.last_key == scan_f1) {
                show_info_menu();
                menu_done = false;
            }
        } else if (game.last_key == key_esc) {
            quit_confirmation();
        }
    }
}

void play_season_turn() {
    attitude_drift();
    note_phase("attitude_drift");
    // The hook may be unset. When set, it runs after the drift and before the draws that can end
    // the reign.
    if (on_turn_started) on_turn_started();
    // Up to year 40 the left side is false and no random number is used up. Year 41 draws below
    // 49, year 60 below 30.
    if (game.year > 40 && random_below(90 - game.year) == 1) retirement();
    // Reached only if retirement did not happen, so one season cannot bring both. Year 46 draws
    // below 54, year 60 below 40.
    if (game.year > 45 && random_below(100 - game.year) == 1) death();
    show_new_year();
    if (game.season == 1) winter_main_menu();
    feeding_phase();
    agri_minister_offer_phase();
    rat_squad_offer_phase();
    gopnik_raid_phase();
    sowing_phase();
    spring_rats_phase();
    land_market_phase();
    ambassador_phase();
    summer_rats_phase();
    police_raid_phase();
    protection_offer_phase();
    protection_lapse_phase();
    harvest_phase();
    population_phase();
    thieves_phase();
    punk_visit_phase();
    punk_arrival_phase();
    war_front_phase();
    war_declaration_phase();
    islands_phase();
    dragon_phase();
    revolution_phase();
    culture_offer_phase();
    striptease_phase();
    rolling_club_phase();
    rock_festival_phase();
    terror_phase();
}

}  // namespace kel
