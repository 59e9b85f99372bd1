/*
 * Takes crops and people through rats and police, and manages the protection that keeps the police
 * away. The phases meet in the game state: the offer sets has_protection, the raid stops at it,
 * and the lapse clears it once the bottles no longer cover a year's upkeep, after which the offer
 * can come again. A won revolution ends both raids and offers.
 */
#include "phases/rats_police.h"

#include <cstdint>

#include "base/catalogue.h"
#include "console/console.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/upkeep.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel {

void summer_rats_phase() {
    if (game.year <= 1) return;
    if (game.season != 3) return;
    if (random_below(8) != 1) return;
    note_phase("summer_rats_phase");

    show_text_screen("rat.asc");
    goto_xy(7, 20);
    // The squad's chance is drawn only when there is a squad.
    if (game.has_rat_squad == 1 && random_below(2) == 1) {
        write_str("* Всего четверть посева сожрал крыс!"_t);
        write_ln();
        // With 100 t sown the squad saves the field down to 75; without its luck 50 are left.
        game.sown -= game.sown / 4;
        write_at(7, 21, "* (Отряд старается)"_t);
        write_ln();
    } else {
        write_str("* Половину посева сожрал крыс!"_t);
        write_ln();
        game.sown /= 2;
    }
    read_key();
}

void police_raid_phase() {
    if (game.season <= 1) return;
    if (game.year <= 10) return;
    // Past year 100 the difference wraps to a 16-bit count near 65535, so
    // the raids become rare again rather than stopping.
    const std::uint16_t chance = static_cast<std::uint16_t>(static_cast<std::uint16_t>(100 - game.year) / 4);
    // Raids grow likelier with the years: year 20 gives one chance in 20, year 60 one in 10. Years
    // 93 to 96 give a count of 1, whose draw can only be 0, so no raid comes. The draw is made
    // before the protection is looked at, so it is spent either way.
    if (random_below(chance) != 1) return;
    if (game.has_protection != 0) return;
    if (game.revolution_won != 0) return;
    note_phase("police_raid_phase");

    show_text_screen("omon.asc");
    write_at(50, 4, "УПС! МЕНТЫ!"_t);
    write_at(46, 6, "Вдруг появились менты"_t);
    write_at(45, 7, "и устроили \"Маски Шоу\"."_t);
    // The draw is quartered after it is made: from 100 people 1 to 25 are taken.
    const std::int32_t arrested = random_below(game.people) / 4 + 1;
    // Less than half the sowing can burn: 100 t lose 0 to 49, and a zero loss gets no line on the
    // screen.
    const std::int32_t burnt = random_below(game.sown) / 2;
    write_at(45, 9, "В результате:"_t);
    write_at(50, 10, "Замели "_t);
    write_count(arrested, "чел."_p);
    goto_xy(50, 11);
    if (burnt > 0) {
        write_str("Сожгли "_t);
        write_count(burnt, "т. посевов"_p);
    }
    read_key();
    game.people -= arrested;
    game.sown -= burnt;
}

void protection_offer_phase() {
    if (game.year <= 20) return;
    if (game.has_protection != 0) return;
    if (random_below(20) != 1) return;
    if (game.revolution_won != 0) return;
    note_phase("protection_offer_phase");

    show_text_screen("mers.asc");
    write_at(5, 1, "\"большие\" менты предлагают \"крышу\" от наездов \"маленьких\" ментов."_t);
    write_at(5, 2, "Оплата - валютой: "_t);
    write_count(protection_upkeep, " бутылки водки в год. (у нас сейчас "_p);
    write_count(game.bottles, " бут.)"_p);
    write_at(15, 3, "[1]-согласиться"_t);
    write_at(15, 4, "[0]-вежливо отказаться"_t);
    // Any key but "1" refuses, and stays in last_key. The first year's
    // bottles are charged at the next New Year.
    game.last_key = read_key();
    if (game.last_key == '1') game.has_protection = 1;
}

void protection_lapse_phase() {
    // Bottles exactly equal to the upkeep still keep the protection. Nothing is charged here.
    if (game.bottles >= protection_upkeep) return;
    if (game.has_protection != 1) return;
    note_phase("protection_lapse_phase");

    show_text_screen("temp.asc");
    game.has_protection = 0;
    write_at(15, 5, "Нам нечем расплачиваться с \"крышей\" (водка кончилась)"_t);
    write_at(15, 6, "\"Крыша\" съехала."_t);
    read_key();
}

}  // namespace kel
