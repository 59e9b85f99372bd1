/*
 * Turns a text page into pixels and redraws as little as it can. Each render compares the page,
 * the blink phase and the cursor's cell with what the previous render stored, passes the cells
 * that differ to draw_cell, and then stores the new state for the next call. The image therefore
 * persists between calls, and the returned rectangle and the runs describe only the latest one.
 * frames_until_change keeps no state and works out the next flip from the frame number alone.
 */
#include "frontends/vga/vga_renderer.h"

#include <algorithm>
#include <cstring>

#include "console/palette.h"
#include "frontends/vga/vga_font.h"

namespace kel::vga {

namespace {

// Built through memory rather than by shifts, so the byte order is R, G, B, A on any machine:
// 0xAA5500 is stored as AA 55 00 FF.
std::uint32_t rgba_word(std::uint32_t rgb) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                   static_cast<std::uint8_t>(rgb), 0xFF};
    std::uint32_t w;
    std::memcpy(&w, bytes, 4);
    return w;
}

struct Palette {
    std::uint32_t word[16];
    Palette() {
        for (int i = 0; i < 16; ++i) word[i] = rgba_word(vga_palette[i]);
    }
};

const Palette& palette() {
    static const Palette p;
    return p;
}

// The cell index of the cursor when it is drawn in this frame, else -1.
int cursor_cell(const Cursor& c, std::uint64_t frame) {
    // Cursor positions count from 1, cell indexes from 0; a position off the screen counts as no
    // cursor.
    if (!c.visible || c.col < 1 || c.col > screen_cols || c.row < 1 || c.row > screen_rows) return -1;
    if (!cursor_blink_on(frame)) return -1;
    return (c.row - 1) * screen_cols + (c.col - 1);
}

// The line-drawing characters, whose eighth column goes on into the ninth
// so that their lines join from cell to cell.
bool extends_to_ninth_column(std::uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

}  // namespace

std::uint32_t colour(int vga_colour) { return vga_palette[vga_colour & 15]; }

Renderer::Renderer() : pixels_(static_cast<std::size_t>(image_width) * image_height, rgba_word(0)) {}

std::uint32_t Renderer::pixel(int x, int y) const {
    std::uint8_t b[4];
    std::memcpy(b, &pixels_[static_cast<std::size_t>(y) * image_width + x], 4);
    return static_cast<std::uint32_t>(b[0]) << 16 | b[1] << 8 | b[2];
}

void Renderer::draw_cell(int col, int row, std::uint8_t ch, std::uint8_t attr, bool text_on, bool cursor_here) {
    // Blinking on (the PC's default): bit 7 blinks the character, and the
    // background has only the 8 dark colours.
    const std::uint32_t fg = palette().word[attr & 15];
    // The mask drops the blink bit: attribute 9Eh gives colour 14 on background 1, blinking.
    const std::uint32_t bg = palette().word[(attr >> 4) & 7];
    const bool glyph_shown = !(attr & 0x80) || text_on;
    const Glyph& g = font[ch];
    const bool ninth = extends_to_ninth_column(ch);
    std::uint32_t* line = &pixels_[static_cast<std::size_t>(row) * cell_height * image_width + col * cell_width];
    for (int y = 0; y < cell_height; ++y, line += image_width) {
        // The cursor lines replace the glyph's, so they show even while a blinking character is
        // hidden.
        if (cursor_here && y >= cursor_first_line && y <= cursor_last_line) {
            std::fill(line, line + cell_width, fg);
            continue;
        }
        const unsigned bits = glyph_shown ? g[y] : 0;
        for (int x = 0; x < 8; ++x) line[x] = bits & (0x80u >> x) ? fg : bg;
        // Bit 0 is the glyph's eighth column, repeated here for line-drawing characters.
        line[8] = ninth && (bits & 1) ? fg : bg;
    }
}

Rect Renderer::render(const TextPage& page, const Cursor& cursor, std::uint64_t frame) {
    const bool text_on = blink_visible(frame);
    const int cursor_at = cursor_cell(cursor, frame);
    const bool blink_flipped = text_on != last_text_on_;
    int min_col = screen_cols, max_col = -1, min_row = screen_rows, max_row = -1;
    cells_drawn_ = 0;
    runs_.clear();
    for (int row = 0; row < screen_rows; ++row) {
        for (int col = 0; col < screen_cols; ++col) {
            const int cell = row * screen_cols + col;
            const std::uint8_t ch = page.bytes[cell * 2], attr = page.bytes[cell * 2 + 1];
            // When the cursor moves or flips, both its old and its new cell are redrawn: one to
            // erase it, the other to show it.
            const bool changed = whole_ || ch != last_page_.bytes[cell * 2] || attr != last_page_.bytes[cell * 2 + 1] ||
                                 (blink_flipped && (attr & 0x80)) ||
                                 (cursor_at != last_cursor_cell_ && (cell == cursor_at || cell == last_cursor_cell_));
            if (!changed) continue;
            draw_cell(col, row, ch, attr, text_on, cell == cursor_at);
            ++cells_drawn_;
            // Cells 3 and 4 of row 2 make one run: the first ends at 27 + 9 = 36, where the second
            // begins. The y test keeps runs within one row.
            if (!runs_.empty() && runs_.back().y == row * cell_height &&
                runs_.back().x + runs_.back().width == col * cell_width)
                runs_.back().width += cell_width;
            else
                runs_.push_back({col * cell_width, row * cell_height, cell_width, cell_height});
            min_col = std::min(min_col, col);
            max_col = std::max(max_col, col);
            min_row = std::min(min_row, row);
            max_row = std::max(max_row, row);
        }
    }
    last_page_ = page;
    last_text_on_ = text_on;
    last_cursor_cell_ = cursor_at;
    whole_ = false;
    if (max_col < 0) return {};
    return {min_col * cell_width, min_row * cell_height, (max_col - min_col + 1) * cell_width,
            (max_row - min_row + 1) * cell_height};
}

std::uint64_t Renderer::frames_until_change(const TextPage& page, const Cursor& cursor, std::uint64_t frame) {
    std::uint64_t period = 0;
    bool blinking = false;
    for (int cell = 0; cell < screen_cols * screen_rows && !blinking; ++cell)
        blinking = page.bytes[cell * 2 + 1] & 0x80;
    if (blinking) period = blink_frames;
    // Frame 0 is in a shown phase, so a cursor that is blinked off now still counts. Its period of
    // 8 divides the characters' 16, so it covers their flips too.
    if (cursor_cell(cursor, 0) >= 0 || cursor_cell(cursor, cursor_blink_frames) >= 0) period = cursor_blink_frames;
    if (period == 0) return 0;
    // At frame 21 with a cursor, 8 - 21 % 8 = 3, so the flip comes at frame 24.
    return period - frame % period;
}

}  // namespace kel::vga
