// What the console needs from the outside world, and what a front end
// implements to show the game: the 80x25 page, the cursor, the keys, the
// passing of time and the bell. A backend knows nothing of the game; the
// console calls it and turns what it reports into the game's own ending.
#pragma once
#include <array>
#include <cstdint>
#include <string>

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
    // Lets the time of `times` waits of `micros` each pass, as that many
    // calls of sleep_micro (the spinner of an input field ticks 15 times
    // between two looks at the keyboard); ends at the first that reports
    // the player's side gone. A backend on a virtual clock may let it all
    // pass at once.
    virtual WaitResult sleep_micro_times(std::uint32_t micros, int times) {
        for (int i = 0; i < times; ++i)
            if (const WaitResult r = sleep_micro(micros); r.closed()) return r;
        return {};
    }
    // A look at the keyboard after `times` waits of `micros` (a round of an
    // input field's spinner): sleep_micro_times, then key_waiting unless a
    // wait reported the player's side gone.
    virtual KeyPoll key_waiting_after(std::uint32_t micros, int times) {
        if (const WaitResult r = sleep_micro_times(micros, times); r.closed()) return {false, r.end_signal};
        return key_waiting();
    }
    // Such rounds let pass at once, as many as come before the next key:
    // each its `times` waits of `micros` and a look at the keyboard that
    // finds no key, as those calls would have made them. Returns how many
    // passed; the caller goes on with the next round itself. Nothing is
    // presented between them, so only a backend that shows nothing and
    // knows when its next key comes (a player on a virtual clock) lets any
    // pass; by default none do.
    virtual long pass_rounds_without_key(std::uint32_t micros, int times) {
        (void)micros;
        (void)times;
        return 0;
    }
    // Both in one call: the rounds that pass at once (how many in
    // `passed`), then the round after them, its waits and its look. As
    // nothing is shown meanwhile, the spinner's step for that round may be
    // drawn after its look when any rounds passed.
    virtual KeyPoll key_waiting_after_rounds(std::uint32_t micros, int times, long& passed) {
        passed = pass_rounds_without_key(micros, times);
        return key_waiting_after(micros, times);
    }
    // Time here is counted, not waited (tests, the headless player): a game
    // passes in moments, so the data files it reads may be taken as they
    // stand for the whole game.
    virtual bool clock_is_virtual() const { return false; }
    // Whether the pages presented are shown or looked at: a player that
    // only answers with keys (the headless player) is handed none.
    virtual bool shows_pages() const { return true; }
    // A line about what is shown, outside the game's page (a playback's
    // state: paused or playing, the speed, the season, the keys), in UTF-8;
    // "" takes it away. Each front end shows it where it can: the
    // terminal's title and a row below the page, the window's title, a
    // line under the screen in the browser.
    virtual void show_status(const std::string& utf8) { (void)utf8; }
};

}  // namespace kel
