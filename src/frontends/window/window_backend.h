// The game in a window of its own: the text page drawn as the VGA shows it
// (the pixel renderer), scaled by whole pixels, through SDL2. Keys and
// typed text become the PC's key codes; closing the window ends the game
// the way a lost terminal does.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "console/paced_backend.h"

namespace kel::window {

struct WindowOptions {
    int scale = 2;            // the window's first size, in screen pixels per VGA pixel
    bool stretch = false;     // 4:3 like a CRT (720x540 instead of 720x400)
    bool fullscreen = false;  // start full screen (Alt+Enter switches)
};

// No window could be opened (no display, no video driver): what() says
// why, for the player.
struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class WindowBackend : public PacedBackend {
public:
    explicit WindowBackend(const WindowOptions& options = {});
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // Closes the window and gives the signals back. Safe to call more
    // than once.
    void shutdown();

    void present(const TextPage& page, const Cursor& cursor) override;

    // Frames drawn into the window so far.
    long frames() const;
    // The window's first scale: the one asked for, or the largest below
    // it that the display can show.
    int scale() const;

    // The signal sent to the process that ended the game, or 0 (a closed
    // window or Ctrl-C in it is none).
    static int signal_received();
    // Ends the process by the signal with its default action, as the
    // shell expects of a killed program; once the window has closed.
    [[noreturn]] static void end_by_signal(int signo);

protected:
    // The window closed reports SIGHUP, as a terminal that hung up;
    // Ctrl-C in the window SIGINT; a signal sent to the process is taken
    // as every front end takes it (console/signal_policy.h).
    WaitResult show() override;
    WaitResult sleep_until(std::int64_t deadline_ns) override;
    KeyPoll wait_for_key(std::int64_t deadline_ns) override;
    std::uint8_t take_key() override;
    WaitResult check() override;
    void ring() override;
    // In the window's title.
    void show_status(const std::string& utf8) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kel::window
