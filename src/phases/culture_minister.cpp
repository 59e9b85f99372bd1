/*
 * Plays the events tied to the culture minister: the offer to hire him, then three that need him
 * in office. Each phase tests its conditions first and returns without a trace note or a screen if
 * one fails; past them it shows its text and changes the game record directly. The chance is drawn
 * last among the conditions, so a phase ruled out earlier uses up no random number.
 */
#include "phases/culture_minister.h"

#include <cstdint>

#include "base/catalogue.h"
#include "base/wrap.h"
#include "console/colors.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "economy/status.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/upkeep.h"
#include "phases/phase_trace.h"
#include "screens/key_choice.h"
#include "screens/screens.h"

namespace kel {

void culture_offer_phase() {
    if (!(game.year > 15)) return;
    if (game.has_culture_minister != 0) return;
    // One chance in 17 at each call, from year 16 on while the post is vacant.
    if (random_below(17) != 1) return;
    note_phase("culture_offer_phase");

    show_text_screen("ministr.asc");
    write_at(4, 21, "Поступило предложение нанять министра культуры"_t);
    write_at(4, 22, "("_t);
    write_count(culture_minister_upkeep, "т. ганджубаса в год)"_p);
    write_at(7, 23, "[1]-пусть будет"_t);
    write_at(7, 24, "[0]-да нахрена он нужен?!"_t);
    // A single key settles it: anything but '1' declines, and the offer can come again.
    game.last_key = read_key();
    if (game.last_key == '1') game.has_culture_minister = 1;
}

void striptease_phase() {
    if (game.has_culture_minister != 1) return;
    if (random_below(61) != 1) return;
    note_phase("striptease_phase");

    show_text_screen("temp.asc");
    write_at(20, 5, "министр культуры замутил стриптиз"_t);
    write_at(20, 6, "(в смысле, не он сам, а набрал девочек)"_t);
    read_key();
    show_ansi_screen("girl.ans");
    read_key();
    set_colors(dark_grey, light_grey);
    show_text_screen("temp.asc");

    // A multiple of ten from 10 to 80: a draw of 3 gives 40. The order of the three draws matters
    // too, since with a given seed another order would give other amounts.
    const std::int32_t smoked = (random_below(8) + 1) * 10;
    goto_xy(20, 5);
    write_str("Наш пипл, от волнения, скурил лишних "_t);
    write_count(smoked, "т. ганджа."_p);
    game.weed -= smoked;

    // From 5 to 29 bottles.
    const std::int32_t brought = random_below(25) + 5;
    goto_xy(20, 6);
    write_str("Но привалила куча соседей, которые привезли "_t);
    write_count(brought, " бут. водки."_p);
    game.bottles += brought;

    // From 10 to 99 people.
    const std::int32_t born = random_below(90) + 10;
    goto_xy(20, 7);
    write_str("После сеанса был заметен прирост населения "_t);
    write_count(born, " чел."_p);
    game.people += born;

    game.relations += 7;
    read_key();
}

// No chance is drawn: it depends on the minister, year 27 and season 2 alone.
void rolling_club_phase() {
    if (game.has_culture_minister != 1) return;
    if (game.year != 27) return;
    if (game.season != 2) return;
    note_phase("rolling_club_phase");

    show_text_screen("kosyak.asc");
    write_at(7, 17, "Министр культуры организовал"_t);
    write_at(7, 18, "кружок по художественному забиванию косяков"_t);
    write_at(7, 19, "Увлеченный народ удвоил посевы!!!"_t);
    // Doubles what is already sown, so with nothing sown it stays at zero.
    game.sown *= 2;
    read_key();
}

void rock_festival_phase() {
    if (game.has_culture_minister != 1) return;
    if (random_below(46) != 1) return;
    note_phase("rock_festival_phase");

    show_text_screen("temp.asc");
    write_at(5, 5, "Министр культуры предлогает организовать рок-угар."_t);
    write_at(10, 6, "[1]-Да! Давайте! Это круто!!!"_t);
    write_at(10, 7, "[0]-Не, я больше итальянскую эстраду люблю..."_t);
    wait_key_of('1', '0');

    // Unlike the hiring offer, the question waits for one of its two keys, so the other branch
    // means '0'.
    if (game.last_key == '1') {
        write_at(10, 9, "Угар был мощный!!! Тусовались все."_t);
        write_at(10, 10, "бюджет пополнился травой и водкой. (40т.+12 бут.)"_t);
        write_at(10, 11, "10 га. земли для посевов больше не пригодны."_t);
        if (game.has_agri_minister == 1) {
            write_at(10, 12, "Разгоряченные чуваки надавали по морде"_t);
            write_at(10, 13, "министру сельского хозяйства, и тот уволился."_t);
            write_at(10, 14, "Отношение к нам панков и алканавтов - улучшилось."_t);
        }
        // Cleared whether or not the post was filled; only the message depends on it.
        game.has_agri_minister = 0;
        // Not clamped here, so an attitude may pass 100 within the turn: relations of 95 become
        // 106.
        game.relations += 11;
        game.punk_mood += 25;
        game.land -= 10;
        game.weed += 40;
        game.bottles += 12;
        // Comes after the stocks have changed, so that the status title is worked out from the new
        // amounts. Refusing changes no stocks and skips it.
        update_status();
    } else {
        write_at(10, 9, "Народ обломался... Особенно панки."_t);
        game.punk_mood -= 5;
    }
    read_key();
}

}  // namespace kel
