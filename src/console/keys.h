// The key codes the game reads by name, as the PC keyboard gives them:
// plain keys as one byte, extended keys as 0 followed by the scan code.
#pragma once
#include <cstdint>

namespace kel {

inline constexpr std::uint8_t key_backspace = 8;
inline constexpr std::uint8_t key_enter = 13;
inline constexpr std::uint8_t key_esc = 27;

// Scan codes of extended keys.
inline constexpr std::uint8_t scan_f1 = 59;

}  // namespace kel
