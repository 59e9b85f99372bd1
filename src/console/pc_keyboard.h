// The PC keyboard's codes that every front end gives the game alike.
#pragma once
#include <cstdint>

namespace kel {

// The PC scan code that Alt gives together with a character (a Latin or
// Cyrillic letter, a digit, some punctuation), or 0 when Alt+that
// character has none.
std::uint8_t alt_scan_code(char32_t ch);

}  // namespace kel
