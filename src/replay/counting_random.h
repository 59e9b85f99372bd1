// A generator that counts the draws made from the one it hands them on
// from: the recording's check of every season notes the draws so far.
#pragma once
#include <cstdint>

#include "model/random.h"

namespace kel {

class CountingRandom final : public Random {
public:
    explicit CountingRandom(Random& inner) : inner_(inner) {}
    std::int32_t below(std::int32_t n) override {
        ++draws_;
        return inner_.below(n);
    }
    std::uint64_t draws() const { return draws_; }

private:
    Random& inner_;
    std::uint64_t draws_ = 0;
};

}  // namespace kel
