/*
 * Offers a joint uprising, shows its odds and settles it with one draw. Victory sets
 * revolution_won, which closes this phase for good and also stops the gopnik raids, police raids
 * and protection offers. Defeat leaves that flag alone, so the call can come again, and a refusal
 * costs nothing. Relations rise whether the fight is won or lost.
 */
#include "phases/revolution.h"

#include <cstdint>

#include "base/catalogue.h"
#include "console/console.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel {

namespace {

void victory() {
    show_text_screen("temp.asc");
    game.revolution_won = 1;
    game.has_protection = 0;
    write_at(20, 5, "Поздравляю, товарищи! Революция победила!"_t);
    write_at(20, 6, "Менты и гопники навсегда изгнанны с наших земель!"_t);
    // The trophies come to 6 to 20 bottles.
    const std::int32_t trophies = random_below(15) + 6;
    game.bottles += trophies;
    game.relations += 17;
    goto_xy(20, 8);
    write_str("(также, в качестве трофея, добыто "_t);
    write_count(trophies, " бутылок водки)"_p);
}

void defeat() {
    show_text_screen("temp.asc");
    game.relations += 12;
    write_at(20, 5, "Силы были не равны."_t);
    write_at(20, 6, "Менты и гопники одержали победу."_t);
    // Up to two thirds of the crowd, less one; the neighbours lose nobody.
    const std::int32_t lost = random_below((game.people / 3) * 2);
    goto_xy(20, 7);
    write_str("Наши потери - "_t);
    write_count(lost, " чел."_p);
    game.people -= lost;
    write_at(20, 8, "(Потери алканавтов уточняются)"_t);
}

}  // namespace

void revolution_phase() {
    if (!(game.year > 27)) return;
    if (game.revolution_won != 0) return;
    if (!(game.relations > 20)) return;
    if (random_below(18) != 1) return;
    note_phase("revolution_phase");

    show_text_screen("che.asc");
    // The analysts never promise more than 99% unless it comes out at
    // exactly 100.
    Quantity forecast = (game.people + game.nb_people) / 20;
    // A joint 2000 people gives 100, a certain win; 2400 gives 120, which is cut to 99.
    if (forecast > 100) forecast = 99;

    write_at(58, 2, "Достали эти менты!..."_t);
    write_at(58, 3, "И гопники достали!..."_t);
    write_at(59, 5, "Давайте"_t);
    write_at(59, 6, "совместно с соседями"_t);
    write_at(59, 7, "надаем им по морде!"_t);
    write_at(60, 9, "Прогноз аналитиков:"_t);
    goto_xy(58, 10);
    write_str("Успех операции - "_t);
    write_num(forecast);
    put_char('%');
    write_at(61, 11, "[1]-Ура-а-а-а!!!"_t);
    write_at(61, 12, "[0]-да ну их нафиг!"_t);

    game.last_key = read_key();
    if (game.last_key != '1') return;

    // The draw runs from 0 to 99, so the forecast shown is the true chance: 45 wins on 0 to 44.
    if (random_below(100) < forecast)
        victory();
    else
        defeat();
    // Neither outcome waits for a key itself, so this one keeps its text on the screen.
    read_key();
}

}  // namespace kel
