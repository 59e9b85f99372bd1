// The PC's 16 text colours by name, as text_color and text_background take
// them (a background is one of the first eight), and the table between the
// PC's colour numbers and ANSI's.
#pragma once
#include <cstdint>

namespace kel {

enum Color : std::uint8_t {
    black,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    light_grey,
    dark_grey,
    light_blue,
    light_green,
    light_cyan,
    light_red,
    light_magenta,
    yellow,
    white,
};

// The PC numbers its eight base colours blue-green-red, ANSI red-green-blue:
// the table swaps the two bits, so it maps either way (PC to ANSI and back).
inline constexpr std::uint8_t dos_ansi_color[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace kel
