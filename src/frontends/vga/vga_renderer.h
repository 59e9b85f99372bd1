// The VGA's text mode drawn in pixels: the 80x25 page becomes a 720x400
// image as the PC shows it, 9x16 pixels a cell from the 8x16 font, the
// 16 colours, blinking characters and the underline cursor. Plain C++ with
// no dependency of its own, shared by the window and the browser.
#pragma once
#include <cstdint>
#include <vector>

#include "console/backend.h"

namespace kel::vga {

constexpr int cell_width = 9;
constexpr int cell_height = 16;
constexpr int image_width = screen_cols * cell_width;    // 720
constexpr int image_height = screen_rows * cell_height;  // 400

// The VGA's clock: 70 frames a second. Blinking characters are shown for
// 16 frames and hidden for 16; the cursor blinks twice as fast.
constexpr int frames_per_second = 70;
constexpr int blink_frames = 16;
constexpr int cursor_blink_frames = 8;
// The cursor's scan lines within a cell (the BIOS underline).
constexpr int cursor_first_line = 14;
constexpr int cursor_last_line = 15;

// The frame shown at a moment (microseconds from any fixed start).
constexpr std::uint64_t frame_at(std::uint64_t micros) { return micros * frames_per_second / 1000000; }
// The first moment of a frame (the inverse of frame_at, rounded up).
constexpr std::uint64_t micros_of_frame(std::uint64_t frame) {
    return (frame * 1000000 + frames_per_second - 1) / frames_per_second;
}

// Whether blinking characters are visible, and the cursor shown, in a frame.
constexpr bool blink_visible(std::uint64_t frame) { return frame / blink_frames % 2 == 0; }
constexpr bool cursor_blink_on(std::uint64_t frame) { return frame / cursor_blink_frames % 2 == 0; }

// The colour of a VGA colour number as 0xRRGGBB.
std::uint32_t colour(int vga_colour);

// A part of the image, in pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

class Renderer {
public:
    Renderer();

    // Brings the image up to the page, the cursor and the frame, drawing
    // only the cells that look different from the last call (all of them
    // the first time and after invalidate()), and returns the part of the
    // image that changed: empty when nothing did.
    Rect render(const TextPage& page, const Cursor& cursor, std::uint64_t frame);

    // The next render draws every cell (the image was lost, e.g. a window
    // was re-created).
    void invalidate() { whole_ = true; }

    // The image: image_height rows of image_width pixels, 4 bytes a pixel
    // in the order red, green, blue, alpha (alpha always 255).
    const std::uint8_t* rgba() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }
    // One pixel as 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const;
    // How many cells the last render drew.
    int cells_drawn() const { return cells_drawn_; }
    // The cells the last render drew, as runs of neighbouring cells in a
    // row, top to bottom and left to right: a front end that sends pixels
    // sends only these, not the whole rectangle around them (the snow's
    // flakes lie far apart).
    const std::vector<Rect>& changed_runs() const { return runs_; }

    // The frames from `frame` until the picture of this page changes by
    // itself (a blinking character or the cursor flips): 0 when nothing on
    // it blinks.
    static std::uint64_t frames_until_change(const TextPage& page, const Cursor& cursor, std::uint64_t frame);

private:
    void draw_cell(int col, int row, std::uint8_t ch, std::uint8_t attr, bool text_on, bool cursor_here);

    std::vector<std::uint32_t> pixels_;  // each in memory as R, G, B, A
    TextPage last_page_{};
    bool last_text_on_ = true;
    int last_cursor_cell_ = -1;  // index of the cell the cursor is drawn in, -1 none
    bool whole_ = true;
    int cells_drawn_ = 0;
    std::vector<Rect> runs_;
};

}  // namespace kel::vga
