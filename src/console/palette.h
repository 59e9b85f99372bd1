// The 16 text colours as the VGA shows them (0xRRGGBB): what a front end
// that draws its own colours paints for each of the page's colour numbers.
#pragma once
#include <cstdint>

namespace kel {

inline constexpr std::uint32_t vga_palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace kel
