#include "phases/sowing.h"

#include <cstdint>

#include "base/catalogue.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel {

namespace {

void minister_sows() {
    Quantity amount = game.land - game.people;
    if (amount > game.people) amount = game.people;
    if (amount > game.weed) amount = game.weed;
    // With a negative stock or more people than land there is nothing he
    // can sow, and he takes nothing.
    if (amount < 0) amount = 0;
    game.sown = amount;
    game.weed -= game.sown;
}

void draw_sowing_screen() {
    show_text_screen("traktor.asc");
    write_at(2, 2, "Сейчас в закромах родины"_t);
    write_number_line(4, 3, {}, game.weed, "т. качественной дури."_p);
    write_at(2, 5, "Чуваков, которым сейчас"_t);
    write_number_line(3, 6, "нефиг делать - "_t, game.people, "чел."_p);
    write_at(2, 8, "Свободной земли -"_t);
    write_number_line(4, 9, {}, game.land - game.people, "га."_p);
    // The second word starts with a Latin C.
    write_at(50, 3, "? Cколько конопли посеять ?"_t);
    if (game.year == 1) {
        draw_box(2, 12, 15, 4);
        write_at(3, 13, "* На 1га можно"_t);
        write_at(5, 14, "посадить 1т."_t);
        write_at(5, 15, "1чел. может"_t);
        write_at(5, 16, "посеять 1т."_t);
    }
}

// One attempt on the tractor screen; true when the amount typed passes.
bool sowing_attempt() {
    draw_sowing_screen();
    input_number(60, 4, 6, game.sown);
    bool refused = false;
    if (game.sown > game.weed) {
        write_at(2, 15, "! Столько хемпа у вас нет!"_t);
        refused = true;
    }
    if (game.sown > game.people) {
        write_at(4, 16, "! Не хватает людей!"_t);
        refused = true;
    }
    if (game.sown > game.land - game.people) {
        write_at(4, 17, "! Не хватает земли!"_t);
        refused = true;
    }
    if (refused) read_key();
    return !refused && game.sown >= 0;
}

void player_sows() {
    while (!sowing_attempt()) {
        // A refused attempt changes no stock, so with a negative stock,
        // fewer than no people or more people than land no amount can ever
        // pass: after showing the player why once, the spring goes by with
        // nothing sown.
        if (game.weed < 0 || game.people < 0 || game.land < game.people) {
            game.sown = 0;
            return;
        }
    }
    game.weed -= game.sown;
}

}  // namespace

void sowing_phase() {
    if (game.season != 2) return;
    note_phase("sowing_phase");
    if (game.has_agri_minister != 0)
        minister_sows();
    else
        player_sows();
}

void spring_rats_phase() {
    if (game.year <= 2 || game.season != 2 || random_below(8) != 1) return;
    note_phase("spring_rats_phase");
    show_text_screen("rat.asc");
    const auto divisor = static_cast<std::uint16_t>(4 * (game.has_rat_squad + 1));
    const std::int32_t eaten = static_cast<std::uint16_t>(random_below(game.weed)) / divisor + 1;
    goto_xy(7, 20);
    write_str("* В амбар залез крыс и сожрал "_t);
    write_count(eaten, "т. травы"_p);
    write_ln();
    goto_xy(7, 21);
    if (game.has_rat_squad == 1) {
        write_str("* (Отряд по борьбе с крысом на чеку!)"_t);
        write_ln();
    }
    game.weed -= eaten;
    read_key();
}

}  // namespace kel
