// The console toolkit the game's screens are built from: cell reads, waits
// and the hidden cursor; colours, fills and frames; the spinner input
// fields; and the console's own line input.
#pragma once
#include <cstdint>
#include <string>

#include "base/wrap.h"

namespace kel {

// Screen cells, waits and cursor.
std::uint8_t read_screen_char(std::uint8_t col, std::uint8_t row);
int read_screen_attr(std::uint8_t col, std::uint8_t row);
void wait_micro(std::uint16_t high, std::uint16_t low);
void hide_cursor();
void init_console_toolkit();

// Frames, fills and colours.
void set_colors(std::uint8_t fg, std::uint8_t bg);
void fill_rect(std::uint8_t col, std::uint8_t row, std::uint8_t width, std::uint8_t height,
               std::uint8_t ch);
void draw_frame(std::uint8_t col, std::uint8_t row, std::uint8_t inner_width,
                std::uint8_t inner_height, std::uint8_t swap, std::uint8_t style,
                std::uint8_t color1, std::uint8_t color2);

// Input fields. They never touch last_key.
void input_number(std::uint8_t row, std::uint8_t col, std::uint8_t width, std::int32_t& result);
void input_number(std::uint8_t row, std::uint8_t col, std::uint8_t width, Quantity& result);
void input_text(std::uint8_t row, std::uint8_t col, std::uint8_t width, std::string& result);

// The console's line input: echo at the cursor, Backspace deletes a
// character, Esc the whole line, Enter ends it (and moves to the start of
// the next row). Returns the line without its end.
std::string read_console_line();

}  // namespace kel
