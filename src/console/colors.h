// The PC's 16 text colours by name, as text_color and text_background take
// them (a background is one of the first eight), and the table between the
// PC's colour numbers and ANSI's.
#pragma once
#include <cstdint>

namespace kel {

inline constexpr std::uint8_t black = 0;
inline constexpr std::uint8_t blue = 1;
inline constexpr std::uint8_t green = 2;
inline constexpr std::uint8_t cyan = 3;
inline constexpr std::uint8_t red = 4;
inline constexpr std::uint8_t magenta = 5;
inline constexpr std::uint8_t brown = 6;
inline constexpr std::uint8_t light_grey = 7;
inline constexpr std::uint8_t dark_grey = 8;
inline constexpr std::uint8_t light_blue = 9;
inline constexpr std::uint8_t light_green = 10;
inline constexpr std::uint8_t light_cyan = 11;
inline constexpr std::uint8_t light_red = 12;
inline constexpr std::uint8_t light_magenta = 13;
inline constexpr std::uint8_t yellow = 14;
inline constexpr std::uint8_t white = 15;

// The PC numbers its eight base colours blue-green-red, ANSI red-green-blue:
// the table swaps the two bits, so it maps either way (PC to ANSI and back).
inline constexpr std::uint8_t dos_ansi_color[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace kel
