/*
 * Runs one summer's trade of land for weed. The phase draws the price, lifts a negative stock to
 * zero and only then draws the stocks box, which shows both. The menu then hands over to buying or
 * selling, and each reports whether the trade went through; a refusal changes no stock, so the box
 * stays correct and the menu simply returns.
 */
#include "phases/land_market.h"

#include <cstdint>

#include "base/catalogue.h"
#include "console/colors.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel {

namespace {

void draw_stocks_box() {
    draw_box(57, 2, 21, 7, {.cleared = true});
    write_at(58, 3, "Покупка/продажа земли"_t);
    write_ln();
    write_at(65, 4, "У нас есть:"_t);
    write_number_line(60, 5, "Людей: "_t, game.people, "чел. "_p);
    write_number_line(60, 6, "Травы: "_t, game.weed, "т. "_p);
    write_number_line(60, 7, "Земли: "_t, game.land, "га. "_p);
    write_at(61, 8, "В этом году цена"_t);
    write_number_line(61, 9, "на землю = "_t, game.land_price, "т/га"_p);
}

// True when the purchase went through.
bool buy_land() {
    write_str("? Сколько земли купить ?"_t);
    goto_xy(55, 15);
    write_str("(макс. - "_t);
    // The limit is rounded down: 50 t at 7 t/ha offers 7 ha, since 8 would cost 56.
    write_count(game.weed / game.land_price, "га)"_p);
    Quantity amount = 0;
    input_number(65, 14, 5, amount);
    const Quantity price = game.land_price * amount;
    // A negative amount gives a negative price and passes this test, so it is turned away without
    // a message further down. Zero passes both tests and closes the market with nothing changed.
    if (price > game.weed) {
        write_padded_at(55, 13, "!У вас травы не хватает!"_t);
        write_ln();
        read_key();
        return false;
    }
    if (amount < 0) return false;
    game.weed -= price;
    game.land += amount;
    return true;
}

// True when the sale went through. The refusals are written wherever the
// amount field left the cursor.
bool sell_land() {
    write_str("? Сколько земли продать?"_t);
    Quantity amount = 0;
    input_number(65, 14, 5, amount);
    if (amount > game.land) {
        write_str("! А откуда у вас столько?"_t);
        write_ln();
        read_key();
        return false;
    }
    // Each person keeps one hectare: with 100 ha and 80 people at most 20 can go. With more people
    // than land even a sale of zero is refused.
    if (game.land - game.people < amount) {
        write_str("Чувакам негде будет жить !"_t);
        write_ln();
        read_key();
        return false;
    }
    if (amount < 0) return false;
    game.weed += game.land_price * amount;
    game.land -= amount;
    return true;
}

}  // namespace

void land_market_phase() {
    if (game.season != 3 || game.year <= 1) return;
    note_phase("land_market_phase");
    set_colors(dark_grey, light_grey);
    show_text_screen("pole.asc");
    // The price is 4 to 11 t per hectare and holds for both buying and selling.
    game.land_price = static_cast<std::uint8_t>(random_below(8) + 4);
    if (game.weed < 0) game.weed = 0;
    draw_stocks_box();
    draw_box(54, 12, 24, 2, {.cleared = true});
    for (;;) {
        write_padded_at(55, 13, "[1]-купить / [2]-продать"_t);
        write_padded_at(55, 14, "[0]-нафиг ничего не надо"_t);
        game.last_key = read_key();
        // Esc and every other key only bring the menu back.
        if (game.last_key != '1' && game.last_key != '2' && game.last_key != '0') game.last_key = 0;
        // One row taller than the first box, to hold the purchase limit on row 15; clearing it
        // also wipes the menu or an old refusal.
        draw_box(54, 12, 24, 3, {.cleared = true});
        goto_xy(55, 13);
        if (game.last_key == 0) continue;
        if (game.last_key == '0') return;
        if (game.last_key == '1' ? buy_land() : sell_land()) return;
    }
}

}  // namespace kel
