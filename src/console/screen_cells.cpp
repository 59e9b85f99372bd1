#include "console/console.h"
#include "console/toolkit.h"

namespace kel {

std::uint8_t read_screen_char(std::uint8_t col, std::uint8_t row) {
    if (col < 1 || col > screen_cols || row < 1 || row > screen_rows) return 0;
    return console().page.ch(col, row);
}

int read_screen_attr(std::uint8_t col, std::uint8_t row) {
    if (col < 1 || col > screen_cols || row < 1 || row > screen_rows) return 0;
    return console().page.attr(col, row);
}

void wait_micro(std::uint16_t high, std::uint16_t low) { delay_micro((static_cast<std::uint32_t>(high) << 16) | low); }

void hide_cursor() {
    console().cursor_visible = false;
    console().shown = false;
}

void init_console_toolkit() { hide_cursor(); }

}  // namespace kel
