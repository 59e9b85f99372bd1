// The PC's generator with its draws counted: the recording's check of
// every season notes the draws so far.
#pragma once
#include <cstdint>

#include "model/random.h"

namespace kel {

class CountingRandom final : public Random {
public:
    explicit CountingRandom(std::uint32_t seed) : pc_(seed) {}
    std::int32_t below(std::int32_t n) override {
        ++draws_;
        return pc_.below(n);
    }
    std::uint64_t draws() const { return draws_; }

private:
    SeededRandom pc_;
    std::uint64_t draws_ = 0;
};

}  // namespace kel
