// What the terminal backend sends to show a page: the bytes that turn the
// screen the terminal shows into the next page, cell by cell, with the
// shortest cursor move to each changed cell and a colour change only where
// the look really changes. It knows the terminal only through the byte
// strings of its capabilities, so it runs (and is tested) without one.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "console/backend.h"
#include "frontends/terminal/terminal_codes.h"

namespace kel {

struct TerminalCaps {
    // Moves; rows and columns 0-based. cursor_address is required, every
    // other one may give "" when the terminal lacks it.
    std::function<std::string(int row, int col)> cursor_address;
    std::function<std::string(int col)> column_address;
    std::function<std::string(int row)> row_address;
    std::function<std::string(int n)> right, left, down;
    std::string right1, left1, carriage_return;
    // Renditions; reset also ends bold, blink and reverse.
    std::string reset, bold, blink, reverse;
    std::function<std::string(int colour)> foreground, background;
    ColourDepth depth = ColourDepth::none;
    // Writing the last column leaves the cursor there (wrap pending);
    // without it an auto-margin terminal would scroll after the last cell.
    bool pending_wrap = true;
    bool auto_margin = true;
    // Inserts one blank at the cursor, pushing the rest of the row right;
    // "" when the terminal cannot. Such a terminal is given its last cell
    // by writing it into the cell before and inserting that one's own.
    std::string insert_char;
    // How each code page 866 character is written (one column wide).
    std::array<std::string, 256> glyphs;
};

class PageWriter {
public:
    explicit PageWriter(TerminalCaps caps);

    // The bytes that change a screen showing `from` into `to`.
    std::string update(const TextPage& from, const TextPage& to);
    // The bytes that paint every cell, whatever the screen showed.
    std::string repaint(const TextPage& page);
    // Moves the cursor to a cell (1-based), for a visible cursor.
    std::string place_cursor(int col, int row);
    // Someone else wrote to the terminal: its cursor and renditions are
    // no longer known.
    void forget() { cursor_known_ = pen_known_ = false; }
    // Renditions and colours back to the terminal's own.
    std::string reset_pen();

private:
    void write_cell(std::string& out, const TextPage& page, int col, int row);
    void write_last_cell_by_insert(std::string& out, const TextPage& page);
    // page: what the screen shows, when its cells may be written again as a move.
    void move(std::string& out, const TextPage* page, int col, int row);
    void set_pen(std::string& out, const CellStyle& style);
    bool pen_shows(const CellStyle& style, std::uint8_t ch) const;
    const CellStyle& style_of(std::uint8_t attr) const { return styles_[attr]; }

    TerminalCaps caps_;
    std::array<CellStyle, 256> styles_;  // each attribute's look on this terminal
    bool cursor_known_ = false;
    int cursor_col_ = 1, cursor_row_ = 1;
    bool pen_known_ = false;
    CellStyle pen_;
};

}  // namespace kel
