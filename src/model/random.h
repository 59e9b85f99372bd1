// The game's random generator. Each game draws from a generator of its
// own: the PC's linear congruential generator, seeded once at start-up
// from the time of day (or from a given seed), or any other source a test
// or a simulation hands in. The game code draws with random_below, which
// asks the generator in use on its thread.
#pragma once
#include <cstdint>

#include "base/scoped_setting.h"
#include "base/wrap.h"

namespace kel {

class Random {
public:
    virtual ~Random() = default;
    // A number drawn uniformly from 0..n-1, n counted by its low 16 bits
    // taken unsigned; 0 and 1 give 0. Every call is one draw, whatever n.
    virtual std::int32_t below(std::int32_t n) = 0;
};

// The PC's linear congruential generator: each draw steps the seed to
// seed * 134775813 + 1, and the result is the high 32 bits of the new
// seed times the count.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint32_t seed) : seed_(seed) {}
    std::int32_t below(std::int32_t n) override {
        // The top bits of the product of the new seed and the count give
        // the result; a count of 0 or 1 still moves the seed.
        seed_ = seed_ * 134775813u + 1u;
        const std::uint32_t count = static_cast<std::uint16_t>(n);
        if (count <= 1) return 0;
        return static_cast<std::int32_t>((static_cast<std::uint64_t>(seed_) * count) >> 32);
    }
    std::uint32_t seed() const { return seed_; }
    void reseed(std::uint32_t seed) { seed_ = seed; }

private:
    std::uint32_t seed_;
};

// The seed the game takes from the clock at start-up: hours, minutes,
// seconds and hundredths of the time of day, a byte each.
std::uint32_t clock_seed();

// While it lives, random_below on this thread draws from the given
// generator; the one in use before comes back after.
class RandomInUse : ScopedSetting<Random*> {
public:
    explicit RandomInUse(Random& random);
};

namespace detail {
// The generator in use on this thread: a plain pointer, so that a draw
// (a hundred a season) costs no call of its own.
extern constinit thread_local Random* t_random;
[[noreturn]] void no_generator_in_use();
}  // namespace detail

// A draw of the current game's generator (see Random::below). Throws
// std::logic_error when this thread has no generator in use.
inline std::int32_t random_below(std::int32_t n) {
    Random* const random = detail::t_random;
    if (!random) [[unlikely]]
        detail::no_generator_in_use();
    return random->below(n);
}
inline std::int32_t random_below(Quantity n) { return random_below(n.value()); }

}  // namespace kel
