#include "model/random.h"

#include <chrono>
#include <ctime>

namespace kel {

namespace {
std::uint32_t g_seed = 0;
}

std::int32_t random_below(std::int32_t n) {
    // The PC's linear congruential generator; the top bits of the product
    // of the new seed and the count give the result.
    g_seed = g_seed * 134775813u + 1u;
    const std::uint32_t count = static_cast<std::uint16_t>(n);
    if (count <= 1) return 0;
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(g_seed) * count) >> 32);
}

void seed_random(std::uint32_t seed) { g_seed = seed; }
std::uint32_t random_seed() { return g_seed; }

void seed_random_from_clock() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto hundredths =
        duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    seed_random((static_cast<std::uint32_t>(local.tm_hour) << 24) |
                (static_cast<std::uint32_t>(local.tm_min) << 16) |
                (static_cast<std::uint32_t>(local.tm_sec) << 8) |
                static_cast<std::uint32_t>(hundredths));
}

}  // namespace kel
