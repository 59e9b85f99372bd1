#include "phases/harvest.h"

#include <cstdint>
#include <string_view>

#include "base/catalogue.h"
#include "base/program.h"
#include "base/wrap.h"
#include "console/colors.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/end_notes.h"
#include "screens/screens.h"

namespace kel {

namespace {

// The overthrow, in the frame of the phase that comes to it: the end of
// the reign unwinds a frame fewer.
[[noreturn, gnu::always_inline]] inline void overthrown() {
    note_phase("overthrow");
    note_reign_end(ReignEnd::overthrow);
    show_text_screen("otstoy.asc");
    write_at(30, 19, "Вас свергли. Конец игры."_t);
    read_key();
    show_hall_of_fame();
    end_program(0);
}

void growth(std::int32_t births_divisor, std::int32_t migrants_divisor) {
    const std::int32_t births = random_below(game.people / births_divisor) + 1;
    game.people += births;
    write_str("* Прирост населения "_t);
    write_count(births, " чел."_p);
    write_ln();
    if (migrants_divisor != 0) {
        const std::int32_t migrants = random_below(game.people / migrants_divisor) + 1;
        game.people += migrants;
        write_at(29, 18, "* К вам мигрировало "_t);
        write_count(migrants, " чел."_p);
        write_ln();
    }
    read_key();
}

// Where the people may overthrow the ruler: in the phase's own frame too.
[[gnu::always_inline]] inline void deaths(std::int32_t divisor, std::string_view text, std::int32_t overthrow_count) {
    const std::int32_t dead = random_below(game.people / divisor) + 1;
    game.people -= dead;
    write_str(text);
    write_count(dead, " чел."_p);
    write_ln();
    read_key();
    if (overthrow_count != 0 && random_below(overthrow_count) == 1) overthrown();
}

}  // namespace

void overthrow_ending() { overthrown(); }

void harvest_phase() {
    if (game.season != 4) return;
    note_phase("harvest_phase");
    show_text_screen("pole.asc");
    // A sowing driven below zero by the summer's losses is an empty field:
    // it yields nothing and takes nothing from the stock.
    if (game.sown < 0) game.sown = 0;
    const std::int32_t k = random_below(4) + 4;
    const std::int32_t bonus = random_below(game.sown);
    game.sown = k * game.sown + bonus;
    text_background(light_grey);
    draw_box(57, 2, 21, 1, {.cleared = true});
    write_at(58, 3, "Собрано "_t);
    write_count(game.sown, "т. дури"_p);
    write_ln();
    game.weed += game.sown;
    read_key();
}

void population_phase() {
    if (game.season != 4) return;
    note_phase("population_phase");
    // With nobody left there is no crowd to rule: it counts as the
    // starving crowd's overthrow instead of a food share per head of none.
    const std::int16_t ration = game.people == 0 ? 0 : low16_signed(game.food_given * 10 / game.people);
    set_colors(white, black);
    show_text_screen("liv&dead.asc");
    text_background(light_grey);
    draw_box(28, 16, 29, 2, {.cleared = true});
    goto_xy(29, 17);
    if (ration >= 26 && ration <= 99)
        growth(8, 1);
    else if (ration >= 20 && ration <= 25)
        growth(11, 5);
    else if (ration >= 16 && ration <= 19)
        growth(14, 8);
    else if (ration >= 13 && ration <= 15)
        growth(16, 10);
    else if (ration >= 10 && ration <= 12)
        growth(18, 0);
    else if (ration >= 8 && ration <= 9)
        deaths(10, "* Умерло "_t, 0);
    else if (ration >= 6 && ration <= 7)
        deaths(5, "* От голода умерло "_t, 5);
    else if (ration >= 2 && ration <= 5)
        deaths(2, "* От голода умерло "_t, 2);
    else if (ration >= 0 && ration <= 1)
        overthrown();
    if (game.people > game.land) game.people = game.land;
}

}  // namespace kel
