// The VGA's 8x16 character set for code page 866: 256 glyphs of 16 rows,
// one byte a row, the leftmost pixel in bit 7. The table is generated at
// build time from a console font of the distribution (see the README);
// the glyphs that font lacks are drawn by drawn_glyph().
#pragma once
#include <array>
#include <cstdint>

namespace kel::vga {

constexpr int glyph_rows = 16;
using Glyph = std::array<std::uint8_t, glyph_rows>;

extern const std::array<Glyph, 256> font;
// Which codes the console font had no glyph for (drawn here instead).
extern const std::array<bool, 256> font_glyph_drawn;
// The console font the table was made from, e.g. "FullCyrSlav-VGA16".
extern const char font_name[];

// Our own drawing of a glyph: the PC's triangles of 10h (pointing right)
// and 11h (pointing left); any other code gets an outlined box, the usual
// sign of a glyph the font does not have.
Glyph drawn_glyph(std::uint8_t code);

}  // namespace kel::vga
