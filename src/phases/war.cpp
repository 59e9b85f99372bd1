/*
 * Runs a war with the neighbours from its declaration to a capitulation. The at_war flag links the
 * two phases: the declaration needs it at 0 and sets it to 1, and the front report runs on it each
 * winter until one side is outnumbered badly enough, then clears it. Both change the head counts
 * in the shared game state.
 */
#include "phases/war.h"

#include <cstdint>

#include "base/catalogue.h"
#include "base/wrap.h"
#include "console/console.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel {

void war_front_phase() {
    if (game.at_war != 1) return;
    if (game.season != 1) return;
    note_phase("war_front_phase");

    show_text_screen("front.asc");
    write_at(10, 1, "Фронтовые сводки:"_t);

    // With 200 people the draw gives 1 to 20 enemy losses, cut to what the neighbours have left.
    Quantity enemy_losses = random_below(game.people / 10) + 1;
    if (enemy_losses > game.nb_people) enemy_losses = game.nb_people;
    write_number_line(15, 2, "Потери врага: "_t, enemy_losses);
    game.nb_people -= enemy_losses;

    // The crowd always keeps one person through its own losses.
    Quantity our_losses = random_below(game.nb_people / 11) + 1;
    if (our_losses > game.people - 1) our_losses = game.people - 1;
    write_number_line(15, 3, "Наши потери: "_t, our_losses);
    game.people -= our_losses;

    if (game.has_punks == 1) {
        // The punks kill more than their own number: a group of 10 accounts for 11 to 20.
        const Quantity kills = random_below(game.punk_upkeep) + game.punk_upkeep + 1;
        write_number_line(17, 4, "Нам помогают панки! они замочили "_t, kills, " врагов!"_p);
        game.nb_people -= kills;
    }
    if (game.has_punks == 0 && game.punk_mood < 35) {
        const Quantity kills = random_below(game.people / 10) + 1;
        write_number_line(17, 4, "Обидевшиеся на нас панки замочили "_t, kills, " наших"_p);
        game.people -= kills;
    }
    read_key();

    // The comparison is strict and uses the counts after all losses: with 100 people the war is
    // lost at 301 neighbours and goes on at 300.
    const bool we_lose = game.people * 3 < game.nb_people;
    const bool we_win = game.nb_people * 3 < game.people;
    if (!we_lose && !we_win) return;

    game.at_war = 0;
    show_text_screen("znamya.asc");
    game.relations += 12;
    if (we_lose) {
        // A fifth, rounded down: 104 hectares cede 20. What one side loses the other gains, so the
        // total stays the same.
        const Quantity ceded = game.land / 5;
        write_at(30, 20, "У бухариков большой численный перевес."_t);
        write_at(30, 21, "Нам пришлось подписать капитуляцию"_t);
        write_number_line(30, 22, "и отдать им "_t, ceded, "га земли."_p);
        game.land -= ceded;
        game.nb_land += ceded;
    } else {
        const Quantity ceded = game.nb_land / 5;
        write_at(30, 20, "Мы завалили бухариков."_t);
        write_at(30, 21, "Они подписали капитуляцию"_t);
        write_number_line(30, 22, "и отдали нам "_t, ceded, "га земли."_p);
        game.nb_land -= ceded;
        game.land += ceded;
    }
    read_key();
}

void war_declaration_phase() {
    if (!(game.year > 16)) return;
    if (game.at_war != 0) return;
    if (!(game.nb_people > game.people)) return;
    // Two chances, the second only for the most hostile neighbours and
    // only when the first did not come up.
    const bool declared =
        (game.relations < 15 && random_below(10) == 1) || (game.relations < 7 && random_below(5) == 1);
    // Relations of 7 to 14 give one chance in ten. Below 7 the second draw adds a fifth of the
    // remaining nine tenths, 28 in 100 together.
    if (!declared) return;
    note_phase("war_declaration_phase");

    show_text_screen("tank.asc");
    game.at_war = 1;
    write_at(30, 2, "Соседи объявили нам войну!!!"_t);
    // The first strike; its toll is not shown.
    game.people -= random_below(game.people / 9);
    read_key();
}

}  // namespace kel
