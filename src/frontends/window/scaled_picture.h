// The VGA picture in a window of any size: the largest whole scale that
// fits, centred on black, rows stretched to 4:3 when asked (720x540 at
// scale 1). Drawn into 32-bit pixels 0xAARRGGBB (a window surface), a
// part at a time, so that only what changed is scaled and sent.
#pragma once
#include <cstdint>

#include "frontends/vga/vga_renderer.h"

namespace kel::window {

// The picture's height at scale 1: 400, or 540 stretched to 4:3.
constexpr int picture_height(bool stretch) { return stretch ? vga::image_width * 3 / 4 : vga::image_height; }

// Where the picture lies in a window: its scale, its top left corner
// (negative when the window is smaller than the picture at scale 1) and
// its size, all in window pixels.
struct Placement {
    int scale = 1;
    int left = 0;
    int top = 0;
    int width = vga::image_width;
    int height = vga::image_height;
};

Placement place_picture(int window_width, int window_height, bool stretch);

// The largest whole scale, at most `wanted` and at least 1, at which the
// picture fits in width x height pixels (the part of a display that
// windows may use).
int scale_that_fits(int wanted, int width, int height, bool stretch);

// The first window row, counted from the picture's top, that shows
// picture row `y` (0 to 400; 400 gives the picture's height): each window
// row shows the picture row under its centre.
int first_window_row(int y, int picture_height_px);

// 32-bit pixels to draw into: `pitch` bytes from one row to the next.
struct Pixels {
    std::uint8_t* data = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// Draws the part of the picture (in picture pixels, as the renderer
// reports it; 4 bytes a pixel, red first) where the placement puts it, and
// returns the window's rectangle that it covered (empty when it lies
// outside the window).
vga::Rect draw_part(const std::uint8_t* rgba, const vga::Rect& part, const Placement& at, const Pixels& to);

// Paints everything black, the borders around the picture included.
void clear(const Pixels& to);

}  // namespace kel::window
