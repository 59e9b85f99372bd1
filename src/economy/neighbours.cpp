#include "economy/neighbours.h"

#include <cstdint>

#include "base/wrap.h"
#include "model/game_state.h"
#include "model/random.h"

namespace kel {

namespace {

// The bottles drunk and the people after one year, by the tenths of a
// hectare each of them has.
void drink_and_grow(Quantity& p, Quantity& b, std::int16_t q) {
    Quantity drunk = 0;
    Quantity new_p = p;
    if (q >= 0 && q <= 10) {
        drunk = p / 2;
        new_p = p / 2;
    } else if (q >= 11 && q <= 15) {
        drunk = p - p / 8;
        new_p = p - p / 8;
    } else if (q >= 16 && q <= 19) {
        drunk = p - p / 10;
        new_p = p + p / 40;
    } else if (q >= 20 && q <= 25) {
        drunk = p - p / 30;
        new_p = p + p / 20;
    } else if (q >= 26 && q <= 35) {
        drunk = p;
        new_p = p + p / 10;
    } else if (q >= 36 && q <= 50) {
        drunk = 2 * p;
        new_p = p + p / 5;
    } else if (q >= 51 && q <= 9999) {
        drunk = 3 * p;
        new_p = p + p / 3;
    }
    b -= drunk;
    p = new_p;
}

}  // namespace

void update_neighbours() {
    Quantity& p = game.nb_people;
    Quantity& l = game.nb_land;
    Quantity& b = game.nb_bottles;

    if (p > l) p = l;
    if (p < 1) p = 1;

    // The band is chosen on the low 16 bits of the quotient, read signed.
    const std::int16_t q = low16_signed(l * 10 / p);
    drink_and_grow(p, b, q);

    // Debts are paid in land. The magnitude is a longint too: a debt of
    // exactly INT32_MIN keeps its sign, and its sixth is added.
    if (b < 0) {
        l -= (-b) / 6;
        b = 0;
    }
    if (p > l) p = l;

    // A twelfth of the bottles buys land, two thirds are wasted.
    l += b / 12;
    b = b / 3;

    if (random_below(10) == 1) l -= random_below(l / 2);
    if (random_below(10) == 1) p += random_below(p / 2);

    const std::int32_t x = 2 * p > l ? random_below(l - p) : random_below(p);
    b += low16(Quantity(x) * 7);
}

}  // namespace kel
