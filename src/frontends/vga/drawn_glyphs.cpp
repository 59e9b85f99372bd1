#include <cstdlib>

#include "frontends/vga/vga_font.h"

namespace kel::vga {

namespace {

// A solid triangle whose point is at row 6, widest (7 pixels) there and
// one pixel narrower for each row away from it, rows 1 to 11 like the
// PC's own pointers.
Glyph triangle(bool pointing_right) {
    Glyph g{};
    for (int row = 1; row <= 11; ++row) {
        const int away = std::abs(row - 6);
        const int width = away == 0 ? 7 : 6 - away;
        // Pointing right: flush with the left edge; pointing left: the
        // mirror image within the seven columns, the eighth left blank.
        const unsigned bits = pointing_right ? (0xFFu << (8 - width)) & 0xFFu : ((1u << width) - 1) << 1;
        g[row] = static_cast<std::uint8_t>(bits);
    }
    return g;
}

}  // namespace

Glyph drawn_glyph(std::uint8_t code) {
    if (code == 0x10) return triangle(true);
    if (code == 0x11) return triangle(false);
    Glyph g{};
    g[2] = g[12] = 0x7E;
    for (int row = 3; row < 12; ++row) g[row] = 0x42;
    return g;
}

}  // namespace kel::vga
