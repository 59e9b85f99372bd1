#include "phases/hiring_offers.h"

#include "base/catalogue.h"
#include "console/colors.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/upkeep.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel {

void agri_minister_offer_phase() {
    if (game.year <= 11) return;
    if (game.has_agri_minister != 0) return;
    if (random_below(12) != 1) return;
    note_phase("agri_minister_offer_phase");

    show_text_screen("ministr.asc");
    goto_xy(2, 21);
    write_str("! Вы можете нанять министра сельского хозяйства,"_t);
    write_ln();
    write_str("   отвечающего за максимальный посев зерна, за "_t);
    write_count(agri_minister_upkeep, "т в год."_p);
    write_ln();
    write_str("? Нанять министра? [1]-да [0]-нет >"_t);
    write_ln();
    // The key is kept: an Esc here can end the game after the turn.
    game.last_key = read_key();
    // His fee is charged at the New Year, not now.
    if (game.last_key == '1') game.has_agri_minister = 1;
}

void rat_squad_offer_phase() {
    if (game.year <= 15) return;
    if (game.has_rat_squad != 0) return;
    if (random_below(18) != 1) return;
    note_phase("rat_squad_offer_phase");

    set_colors(dark_grey, light_grey);
    show_text_screen("dog.asc");
    write_at(50, 21, "! Можно создать отряд"_t);
    write_at(52, 22, "по борьбе с крысом"_t);
    write_at(50, 23, "  ("_t);
    write_count(rat_squad_upkeep, "т зерна в год. и 10 чел."_p);
    write_at(47, 24, "? Создать отряд? [1]-да [0]-нет >"_t);
    game.last_key = read_key();
    if (game.last_key == '1') {
        // Nobody checks that the crowd can spare them; the next status
        // update puts the stocks back at their minimum. The first year's
        // upkeep is paid at once.
        game.has_rat_squad = 1;
        game.people -= 10;
        game.weed -= rat_squad_upkeep;
    }
}

}  // namespace kel
