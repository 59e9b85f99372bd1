// What the console needs from the outside world, and what a front end
// implements to show the game: the 80x25 page, the cursor, the keys, the
// passing of time and the bell. A backend knows nothing of the game; the
// console calls it and turns what it reports into the game's own ending.
#pragma once
#include <array>
#include <cstdint>

namespace kel {

constexpr int screen_cols = 80;
constexpr int screen_rows = 25;

// The colour text page as on the PC: a character byte and an attribute
// byte per cell, row by row.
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

// The console's cursor: a cell (1-based) and whether it is shown.
struct Cursor {
    int col = 1;
    int row = 1;
    bool visible = true;
};

// How a wait on the player's side ended. end_signal is 0 while the game
// goes on. Otherwise the player's side has gone (the terminal hung up or
// the window was closed: SIGHUP) or the process was told to stop (SIGINT,
// SIGTERM, SIGQUIT), and the game ends at once with exit code
// 128 + end_signal, as a shell reports a process ended by that signal.
struct WaitResult {
    int end_signal = 0;
    bool closed() const { return end_signal != 0; }
};

// Whether a key is waiting, unless the player's side has gone.
struct KeyPoll {
    bool waiting = false;
    int end_signal = 0;
    bool closed() const { return end_signal != 0; }
};

// The key read, unless the player's side has gone.
struct KeyResult {
    std::uint8_t key = 0;
    int end_signal = 0;
    bool closed() const { return end_signal != 0; }
};

// Keys are delivered as the PC keyboard gives them: one byte per key,
// extended keys as 0 followed by the scan code.
class Backend {
public:
    virtual ~Backend() = default;
    // The page and the cursor to show; called before a wait whenever either
    // changed since the last call.
    virtual void present(const TextPage& page, const Cursor& cursor) = 0;
    // Whether a key can be read at once.
    virtual KeyPoll key_waiting() = 0;
    // The next key, waiting for one as long as it takes.
    virtual KeyResult read_key() = 0;
    // Lets the time pass.
    virtual WaitResult sleep_micro(std::uint32_t micros) = 0;
    virtual WaitResult bell() { return {}; }
};

}  // namespace kel
