/*
 * Scales the 4-byte picture into a window's 32-bit pixels by repeating whole pixels, with no
 * blending and no state kept between calls. A placement computed from the window's size goes into
 * each partial draw, which clips to the target and reports what it covered. The row formula in
 * draw_part and its inverse in first_window_row must change together, or partial redraws would
 * miss rows.
 */
#include "frontends/window/scaled_picture.h"

#include <algorithm>
#include <cstring>

namespace kel::window {

namespace {

constexpr std::uint32_t opaque_black = 0xFF000000u;

std::uint32_t window_pixel(const std::uint8_t* rgba) {
    return 0xFF000000u | static_cast<std::uint32_t>(rgba[0]) << 16 | static_cast<std::uint32_t>(rgba[1]) << 8 | rgba[2];
}

std::uint32_t* row_of(const Pixels& to, int y) { return reinterpret_cast<std::uint32_t*>(to.data + y * to.pitch); }

}  // namespace

Placement place_picture(int window_width, int window_height, bool stretch) {
    const int h = picture_height(stretch);
    Placement p;
    // A 1920x1080 window, stretched, gives min(1920/720, 1080/540) = 2: 1440x1080 at left 240, top
    // 0.
    p.scale = std::max(1, std::min(window_width / vga::image_width, window_height / h));
    p.width = vga::image_width * p.scale;
    p.height = h * p.scale;
    p.left = (window_width - p.width) / 2;
    p.top = (window_height - p.height) / 2;
    return p;
}

int scale_that_fits(int wanted, int width, int height, bool stretch) {
    int scale = std::max(1, wanted);
    while (scale > 1 && (vga::image_width * scale > width || picture_height(stretch) * scale > height)) --scale;
    return scale;
}

int first_window_row(int y, int picture_height_px) {
    // Window row d shows picture row (2d + 1) * 400 / (2 * height): the
    // first d whose row is y or below.
    const long long twice_start = 2LL * picture_height_px * y - vga::image_height;
    if (twice_start <= 0) return 0;
    // Division rounded up: at height 540, picture row 2 gives (1760 + 799) / 800 = 3, since window
    // row 2 still shows picture row 1.
    return static_cast<int>((twice_start + 2 * vga::image_height - 1) / (2 * vga::image_height));
}

vga::Rect draw_part(const std::uint8_t* rgba, const vga::Rect& part, const Placement& at, const Pixels& to) {
    const int s = at.scale;
    const int x0 = std::max(0, at.left + part.x * s);
    const int x1 = std::min(to.width, at.left + (part.x + part.width) * s);
    // Both edges use the same function, so parts that adjoin in the picture meet in the window
    // without a gap or overlap.
    const int y0 = std::max(0, at.top + first_window_row(part.y, at.height));
    const int y1 = std::min(to.height, at.top + first_window_row(part.y + part.height, at.height));
    if (x0 >= x1 || y0 >= y1) return {};
    int drawn_row = -1;  // the picture row the last window row shows
    for (int y = y0; y < y1; ++y) {
        const int d = y - at.top;
        const int picture_row = static_cast<int>((2LL * d + 1) * vga::image_height / (2LL * at.height));
        std::uint32_t* line = row_of(to, y);
        // Starting from -1 makes the first row be scaled in full; the copy then only reads a row
        // this call has drawn.
        if (picture_row == drawn_row) {
            std::memcpy(line + x0, row_of(to, y - 1) + x0, static_cast<std::size_t>(x1 - x0) * 4);
            continue;
        }
        const std::uint8_t* from = rgba + (static_cast<std::size_t>(picture_row) * vga::image_width) * 4;
        // Window column x shows picture column (x - left) / scale.
        int x = x0;
        int column = (x - at.left) / s;
        while (x < x1) {
            const std::uint32_t c = window_pixel(from + column * 4);
            const int end = std::min(x1, at.left + (column + 1) * s);
            std::fill(line + x, line + end, c);
            x = end;
            ++column;
        }
        drawn_row = picture_row;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void clear(const Pixels& to) {
    for (int y = 0; y < to.height; ++y) std::fill(row_of(to, y), row_of(to, y) + to.width, opaque_black);
}

}  // namespace kel::window
