/*
 * Keeps each thread's pointer to its generator, which RandomInUse swaps for a scope, and makes
 * seeds from the clock.
 */
#include "model/random.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include "base/platform.h"

namespace kel {

constinit thread_local Random* detail::t_random = nullptr;

std::uint32_t clock_seed() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const std::tm local = platform::local_time(t);
    // Only the part within the second counts: 370 ms gives 37.
    const auto hundredths = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    // 14:05:09.37 packs to 0x0E050925, the hour in the top byte.
    return (static_cast<std::uint32_t>(local.tm_hour) << 24) | (static_cast<std::uint32_t>(local.tm_min) << 16) |
           (static_cast<std::uint32_t>(local.tm_sec) << 8) | static_cast<std::uint32_t>(hundredths);
}

RandomInUse::RandomInUse(Random& random) : ScopedSetting(detail::t_random, &random) {}

void detail::no_generator_in_use() { throw std::logic_error("random_below: no generator in use on this thread"); }

}  // namespace kel
