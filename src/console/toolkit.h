// The console toolkit the game's screens are built from: cell reads, waits
// and the hidden cursor; colours, fills and frames; the spinner input
// fields; and the console's own line input.
#pragma once
#include <cstdint>
#include <string>

#include "base/wrap.h"
#include "console/console.h"

namespace kel {

// Screen cells, waits and cursor.
inline std::uint8_t read_screen_char(std::uint8_t col, std::uint8_t row) {
    if (col < 1 || col > screen_cols || row < 1 || row > screen_rows) return 0;
    return console().page.ch(col, row);
}
inline int read_screen_attr(std::uint8_t col, std::uint8_t row) {
    if (col < 1 || col > screen_cols || row < 1 || row > screen_rows) return 0;
    return console().page.attr(col, row);
}
inline void wait_micro(std::uint16_t high, std::uint16_t low) {
    delay_micro((static_cast<std::uint32_t>(high) << 16) | low);
}
void hide_cursor();
void init_console_toolkit();

// Frames, fills and colours.
void set_colors(std::uint8_t fg, std::uint8_t bg);
void fill_rect(std::uint8_t col, std::uint8_t row, std::uint8_t width, std::uint8_t height, std::uint8_t ch);
void draw_frame(std::uint8_t col, std::uint8_t row, std::uint8_t inner_width, std::uint8_t inner_height,
                std::uint8_t swap, std::uint8_t style, std::uint8_t color1, std::uint8_t color2);
// The game's boxes: a frame lit from the top left, white above and on the
// left and dark grey below and on the right, so that the box stands out
// (raised) or, the two the other way round, sinks in (sunken, round an
// input field); in single lines or double ones. A cleared box first blanks
// the whole of itself in the colours in force. The frame's last colour
// stays in force: dark grey after a raised box, white after a sunken one.
enum class Relief : std::uint8_t { sunken, raised };
struct BoxLook {
    Relief relief = Relief::raised;
    bool double_line = false;
    bool cleared = false;
};
void draw_box(std::uint8_t col, std::uint8_t row, std::uint8_t inner_width, std::uint8_t inner_height,
              BoxLook look = {});

// Input fields at (column, row), width cells wide. They never touch last_key.
void input_number(std::uint8_t col, std::uint8_t row, std::uint8_t width, std::int32_t& result);
void input_number(std::uint8_t col, std::uint8_t row, std::uint8_t width, Quantity& result);
void input_text(std::uint8_t col, std::uint8_t row, std::uint8_t width, std::string& result);
// The bytes a text field takes: letters, digits, signs and the box-drawing
// characters, not the control codes nor the last row of code page 866.
constexpr bool text_field_takes(std::uint8_t k) { return k >= 32 && k <= 239; }

// The console's line input: echo at the cursor, Backspace deletes a
// character, Esc the whole line, Enter ends it (and moves to the start of
// the next row). Returns the line without its end.
std::string read_console_line();

}  // namespace kel
