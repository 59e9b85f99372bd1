// Seeds chosen by what their first draws give. A test picks the seed that
// makes a phase's guard pass (or miss) and what the phase draws next, then
// replays the generator to know the values; no result of the generator is
// written into a test by hand.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "model/game_state.h"
#include "model/random.h"

namespace kel::test {

// The first seed from `from` up for which draws(), run right after seeding,
// returns true.
inline std::uint32_t seed_where(const std::function<bool()>& draws, std::uint32_t from = 1) {
    for (std::uint32_t s = from; s < from + 50'000'000u; ++s) {
        seed_random(s);
        if (draws()) return s;
    }
    throw std::runtime_error("no seed gives these draws");
}

// The generator's state after n draws from a seed (every draw moves it
// one step, whatever its count).
inline std::uint32_t state_after(std::uint32_t seed, int n) {
    seed_random(seed);
    for (int i = 0; i < n; ++i) random_below(2);
    return random_seed();
}

}  // namespace kel::test
