// The game's random generator: the PC's linear congruential generator,
// seeded once at start-up.
#pragma once
#include <cstdint>

#include "base/wrap.h"

namespace kel {

// A number drawn uniformly from 0..n-1, n counted by its low 16 bits taken
// unsigned; 0 and 1 give 0.
std::int32_t random_below(std::int32_t n);
inline std::int32_t random_below(Quantity n) { return random_below(n.value()); }
void seed_random(std::uint32_t seed);
void seed_random_from_clock();
std::uint32_t random_seed();

}  // namespace kel
