// The text console: an 80x25 colour text page laid out as on the PC (a
// character byte and an attribute byte per cell, row by row), the cursor
// and current attribute, and conio-style output and keyboard calls. The
// page is shown to the player by a backend (a terminal, or a script for
// tests); the game itself only ever talks to this layer.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/catalogue.h"
#include "base/wrap.h"
#include "console/backend.h"
#include "console/colors.h"

namespace kel {

struct ConsoleState {
    TextPage page;
    int col = 1;
    int row = 1;
    std::uint8_t attr = light_grey;  // on black
    bool cursor_visible = true;
    // The backend was last given the page and the cursor as they are now;
    // whatever changes either clears it, and the next wait presents them.
    bool shown = false;
    Backend* backend = nullptr;
    bool backend_shows = false;  // the backend's shows_pages(), asked once
    // Told of every cell that put_char writes (tests check with it that the
    // game's texts never land on a picture's drawing).
    std::function<void(int col, int row)> on_cell_written;
    std::function<void()> on_screen_cleared;
    // Told of every text of the catalogue written, with the cell it starts
    // at (tests check with it that each text stays within its room).
    std::function<void(const Text& text, int col, int row)> on_text_written;
};

namespace detail {
// The console of the game on this thread, made at its first use. A plain
// pointer, so that a use costs no check of whether it was made (the
// game's waits and cells reach it millions of times a second).
extern constinit thread_local ConsoleState* t_console;
[[gnu::noinline]] ConsoleState& made_console();
// What put_char does with a byte that acts, or a cell that a tracer
// watches or that ends its row.
void put_char_slow(std::uint8_t b);
// n cells from the one given, each the character in the attribute.
void fill_cells(std::uint8_t* cell, std::uint8_t ch, std::size_t n, std::uint8_t attr);
}  // namespace detail

// The console of the game played on this thread.
inline ConsoleState& console() {
    ConsoleState* c = detail::t_console;
    return c ? *c : detail::made_console();
}

// While it lives, writes are not reported to on_cell_written (a picture
// being drawn is not one of the game's writes over it).
class CellTraceSuspended {
public:
    CellTraceSuspended() : saved_(std::move(console().on_cell_written)) { console().on_cell_written = nullptr; }
    ~CellTraceSuspended() { console().on_cell_written = std::move(saved_); }
    CellTraceSuspended(const CellTraceSuspended&) = delete;
    CellTraceSuspended& operator=(const CellTraceSuspended&) = delete;

private:
    std::function<void(int, int)> saved_;
};

// Starts a fresh console on the given backend: a blank page in light grey
// on black, the cursor at the top left.
void attach_console(Backend* backend);

void clear_screen();

// outside the screen: ignored
inline void goto_xy(int col, int row) {
    if (col < 1 || col > screen_cols || row < 1 || row > screen_rows) return;
    ConsoleState& con = console();
    con.shown = false;
    con.col = col;
    con.row = row;
}
inline int where_x() { return console().col; }
inline int where_y() { return console().row; }
inline void text_color(int c) {
    ConsoleState& con = console();
    con.attr = static_cast<std::uint8_t>((con.attr & 0x70) | (c & 0x8F));
}
inline void text_background(int c) {
    ConsoleState& con = console();
    con.attr = static_cast<std::uint8_t>((con.attr & 0x8F) | ((c & 7) << 4));
}

// Carriage return, line feed, backspace and bell act; every other byte is
// shown.
constexpr bool is_control(std::uint8_t b) { return b < 14 && ((1u << b) & 0x2580u) != 0; }

// A shown byte that does not end its row goes straight into the page.
inline void put_char(std::uint8_t b) {
    ConsoleState& con = console();
    if (!is_control(b) && con.col < screen_cols && !con.on_cell_written) {
        con.page.set(con.col, con.row, b, con.attr);
        ++con.col;
        con.shown = false;
        return;
    }
    detail::put_char_slow(b);
}
// goto_xy and put_char in one call (the sides of a frame, a field's
// spinner): outside the screen, the character goes where the cursor was.
inline void put_char_at(int col, int row, std::uint8_t b) {
    goto_xy(col, row);
    put_char(b);
}
// The same character count times over, as that many put_char calls.
void put_chars(std::uint8_t b, int count);
void write_str(std::string_view bytes);
void write_num(long long n);
inline void write_num(Quantity n) { write_num(n.value()); }
void write_ln();  // carriage return and line feed
// The text followed by blanks up to the width (never cut), as
// write_str(padded(text, width)) writes it: the padding covers a longer
// text written there before.
void write_padded(std::string_view text, std::size_t width);
// The same up to the width of the text's (first) room, at the cursor or at
// the position given.
void write_padded(Text text);
void write_padded_at(int col, int row, Text text);
// Texts and numbers at a position, the way every message screen writes.
void write_at(int col, int row, std::string_view text);
// A text of the catalogue: at the edition's own place for it, if the
// edition has one, else at the position given.
void write_at(int col, int row, Text text);
void write_str(Text text);
// A row of a figure: the text before it at the position, the number, the
// text after it (a unit, which carries any space before it: "чел." follows
// the number, " бутылок" stands apart). With no text before, the number
// stands at the position itself. The text after it is worded for the number.
void write_number_line(int col, int row, Text before, Quantity n, CountedText after = {});
// The number at the cursor and the text that follows it, worded for it.
void write_count(Quantity n, CountedText after);

// These wait on the backend, with the page and cursor shown. When the
// backend reports that the player's side has gone, the program ends there
// with exit code 128 + the signal.
bool key_pressed();
std::uint8_t read_key();
void delay_micro(std::uint32_t micros);
// The same wait `times` times over (see Backend::sleep_micro_times).
void delay_micro_times(std::uint32_t micros, int times);
// A round of an input field: `times` waits of `micros` and a look at the
// keyboard, with the rounds before it whose looks would find no key and
// that the backend lets pass at once (their number in `passed`; see
// Backend::key_waiting_after_rounds). The look as the backend gave it: a
// player's side gone ends nothing yet, the caller sees to it with
// end_if_gone once its screen is as the round leaves it.
KeyPoll look_after_rounds(std::uint32_t micros, int times, long& passed);
// The program ends as at a wait when the player's side has gone (an end
// signal not 0).
void end_if_gone(int end_signal);

}  // namespace kel
