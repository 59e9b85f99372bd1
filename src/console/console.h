// The text console: an 80x25 colour text page laid out as on the PC (a
// character byte and an attribute byte per cell, row by row), the cursor
// and current attribute, and conio-style output and keyboard calls. The
// page is shown to the player by a backend (a terminal, or a script for
// tests); the game itself only ever talks to this layer.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace kel {

constexpr int screen_cols = 80;
constexpr int screen_rows = 25;

struct TextPage {
    std::array<std::uint8_t, screen_cols * screen_rows * 2> bytes{};

    static constexpr int offset(int col, int row) { return (row - 1) * 160 + (col - 1) * 2; }
    std::uint8_t ch(int col, int row) const { return bytes[offset(col, row)]; }
    std::uint8_t attr(int col, int row) const { return bytes[offset(col, row) + 1]; }
    void set(int col, int row, std::uint8_t c, std::uint8_t a) {
        bytes[offset(col, row)] = c;
        bytes[offset(col, row) + 1] = a;
    }
};

// What the console needs from the outside world. Keys are delivered as the
// PC keyboard gives them: one byte per key, extended keys as 0 followed by
// the scan code.
class Backend {
public:
    virtual ~Backend() = default;
    // Show the page; called whenever the program is about to wait.
    virtual void present(const TextPage& page, bool cursor_visible) = 0;
    virtual bool key_waiting() = 0;
    virtual std::uint8_t read_key() = 0;
    virtual void sleep_micro(std::uint32_t micros) = 0;
    virtual void bell() {}
};

struct ConsoleState {
    TextPage page;
    int col = 1;
    int row = 1;
    std::uint8_t attr = 7;
    bool cursor_visible = true;
    Backend* backend = nullptr;
    // Told of every cell that put_char writes (tests check with it that the
    // game's texts never land on a picture's drawing).
    std::function<void(int col, int row)> on_cell_written;
    std::function<void()> on_screen_cleared;
};

// The console of the game played on this thread.
ConsoleState& console();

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
void goto_xy(int col, int row);  // outside the screen: ignored
int where_x();
int where_y();
void text_color(int c);
void text_background(int c);
void put_char(std::uint8_t b);
void write_str(std::string_view bytes);
void write_num(long long n);
void write_ln();  // carriage return and line feed
// Texts and numbers at a position, the way every message screen writes.
void write_at(int col, int row, std::string_view text);

bool key_pressed();
std::uint8_t read_key();

}  // namespace kel
