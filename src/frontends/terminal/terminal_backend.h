// The player's terminal under the console: the text page drawn with
// ncursesw in the PC's glyphs and colours, the keyboard read as the PC
// gives it, real sleeps, and the signals that end the game (Ctrl-C,
// SIGTERM, SIGHUP, SIGQUIT) turned into a clean end at the next wait.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "console/console.h"

namespace kel {

// The terminal could not be set up (unknown terminal type and the like).
struct TerminalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TerminalBackend : public Backend {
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

    void present(const TextPage& page, bool cursor_visible) override;
    // These three are where the program waits: a signal that ends the game
    // throws ProgramEnd{128 + signal} from them.
    bool key_waiting() override;
    std::uint8_t read_key() override;
    void sleep_micro(std::uint32_t micros) override;
    void bell() override;

    // How many frames have been sent to the terminal so far (each one
    // carries only the cells that changed since the one before).
    long presentations() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kel
