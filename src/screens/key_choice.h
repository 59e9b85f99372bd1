// The yes/no questions' key loop: keys are read until one of two answers.
#pragma once

#include <cstdint>

namespace kel {

// last_key := 0, then keys are read into the game's last_key until it is a
// or b.
void wait_key_of(std::uint8_t a, std::uint8_t b);

}  // namespace kel
