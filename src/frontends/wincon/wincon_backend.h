// The game in the Windows console: the text page written as cells
// (character and attribute, code page 866) into a screen buffer of its
// own, the keys read as the console's key events and turned into the PC's
// codes, real sleeps, and the console's control events (Ctrl-C,
// Ctrl-Break, the window closed, logging off) ending the game in order as
// the one signal policy says. The player's console (its buffer, modes,
// code page and cursor) is given back on every way out.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "console/paced_backend.h"

namespace kel {

// The console could not be set up (no console: output redirected).
struct ConsoleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class WinconBackend : public PacedBackend {
public:
    WinconBackend();
    ~WinconBackend() override;
    WinconBackend(const WinconBackend&) = delete;
    WinconBackend& operator=(const WinconBackend&) = delete;

    // Gives the console back as it was. Safe to call more than once.
    void shutdown();

    void present(const TextPage& page, const Cursor& cursor) override;

    // A line of UTF-8 text on the standard output, once the console is given
    // back: written to the console as its characters, whatever the
    // console's code page; to a file or a pipe as the UTF-8 it is.
    static void write_line(const std::string& utf8);

    // The signal the console's event stands for that ended the game
    // (SIGINT for Ctrl-C, SIGHUP for the window closed), or 0.
    int end_signal() const;

protected:
    WaitResult show() override;
    WaitResult sleep_until(std::int64_t deadline_ns) override;
    KeyPoll wait_for_key(std::int64_t deadline_ns) override;
    std::uint8_t take_key() override;
    WaitResult check() override;
    void ring() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kel
