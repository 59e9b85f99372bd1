#include "economy/neighbours.h"

#include <cstdint>

#include "base/wrap.h"
#include "model/game_state.h"
#include "model/random.h"

namespace kel {

namespace {

// The bottles drunk and the people after one year, by the tenths of a
// hectare each of them has.
void drink_and_grow(std::int32_t& p, std::int32_t& b, std::int16_t q) {
    std::int32_t drunk = 0;
    std::int32_t new_p = p;
    if (q >= 0 && q <= 10) {
        drunk = p / 2;
        new_p = p / 2;
    } else if (q >= 11 && q <= 15) {
        drunk = p - p / 8;
        new_p = p - p / 8;
    } else if (q >= 16 && q <= 19) {
        drunk = p - p / 10;
        new_p = wrap_add(p, p / 40);
    } else if (q >= 20 && q <= 25) {
        drunk = p - p / 30;
        new_p = wrap_add(p, p / 20);
    } else if (q >= 26 && q <= 35) {
        drunk = p;
        new_p = wrap_add(p, p / 10);
    } else if (q >= 36 && q <= 50) {
        drunk = wrap_mul(2, p);
        new_p = wrap_add(p, p / 5);
    } else if (q >= 51 && q <= 9999) {
        drunk = wrap_mul(3, p);
        new_p = wrap_add(p, p / 3);
    }
    b = wrap_sub(b, drunk);
    p = new_p;
}

}  // namespace

void update_neighbours() {
    std::int32_t& p = game.nb_people;
    std::int32_t& l = game.nb_land;
    std::int32_t& b = game.nb_bottles;

    if (p > l) p = l;
    if (p < 1) p = 1;

    // The band is chosen on the low 16 bits of the quotient, read signed.
    const auto q = static_cast<std::int16_t>(wrap_mul(l, 10) / p);
    drink_and_grow(p, b, q);

    // Debts are paid in land.
    if (b < 0) {
        const std::int64_t debt = -static_cast<std::int64_t>(b);
        l = wrap_sub(l, static_cast<std::int32_t>(debt / 6));
        b = 0;
    }
    if (p > l) p = l;

    // A twelfth of the bottles buys land, two thirds are wasted.
    l = wrap_add(l, b / 12);
    b = b / 3;

    if (random_below(10) == 1) l = wrap_sub(l, random_below(l / 2));
    if (random_below(10) == 1) p = wrap_add(p, random_below(p / 2));

    const std::int32_t x = wrap_mul(2, p) > l ? random_below(wrap_sub(l, p)) : random_below(p);
    b = wrap_add(b, (x * 7) % 65536);
}

}  // namespace kel
