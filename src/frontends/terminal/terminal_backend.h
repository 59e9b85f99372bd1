// The player's terminal under the console: the text page drawn with
// ncursesw in the PC's glyphs and colours, the keyboard read as the PC
// gives it, real sleeps, and the signals that end the game (Ctrl-C,
// SIGTERM, SIGHUP, SIGQUIT and every other that would end the process)
// turned into a clean end at the next wait, after which the process ends
// by the same signal. A fault ends it at once, the terminal given back
// first; SIGXFSZ is ignored, so a write past the size limit just fails.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/paced_backend.h"

namespace kel {

// The terminal could not be set up (unknown terminal type and the like).
struct TerminalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TerminalBackend : public PacedBackend {
public:
    // Takes over the terminal: alternate screen, no echo, keys one by one,
    // cursor hidden. Needs standard input and output to be a terminal.
    TerminalBackend();
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // Gives the terminal back as it was: normal screen, cursor visible,
    // echo and line editing on. Safe to call more than once.
    void shutdown();

    void present(const TextPage& page, const Cursor& cursor) override;

    // How many frames have been sent to the terminal so far (each one
    // carries only the cells that changed since the one before).
    long presentations() const;

    // A UTF-8 text (the end notes) in the terminal's character set, as the
    // game's start chose it: UTF-8 itself, or an 8-bit set's bytes (a
    // letter it lacks as "?").
    static std::string shell_text(std::string_view utf8);

    // The signal that ended the game (SIGHUP when the terminal went), or 0.
    int end_signal() const;
    // Ends the process by the signal with its default action, so that the
    // shell sees what ended it; once the terminal has been given back.
    [[noreturn]] static void end_by_signal(int signo);

protected:
    // The waits: a signal that ends the game, or a terminal that hangs up
    // or fails, is reported by them (SIGHUP for the terminal), and by
    // every one after.
    WaitResult show() override;
    WaitResult sleep_until(std::int64_t deadline_ns) override;
    KeyPoll wait_for_key(std::int64_t deadline_ns) override;
    std::uint8_t take_key() override;
    WaitResult check() override;
    void ring() override;
    // In the terminal's title, and on the row below the page when the
    // terminal has one.
    void show_status(const std::string& utf8) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kel
