// The game in a window of its own: the text page drawn as the VGA shows it
// (the pixel renderer), scaled by whole pixels, through SDL2. Keys and
// typed text become the PC's key codes; closing the window ends the game
// the way a lost terminal does.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "console/console.h"

namespace kel::window {

struct WindowOptions {
    int scale = 2;             // the window's first size, in screen pixels per VGA pixel
    bool stretch = false;      // 4:3 like a CRT (720x540 instead of 720x400)
    bool fullscreen = false;   // start full screen (Alt+Enter switches)
};

// No window could be opened (no display, no video driver).
struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class WindowBackend : public Backend {
public:
    explicit WindowBackend(const WindowOptions& options = {});
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // Closes the window. Safe to call more than once.
    void shutdown();

    void present(const TextPage& page, bool cursor_visible) override;
    bool key_waiting() override;
    std::uint8_t read_key() override;
    void sleep_micro(std::uint32_t micros) override;

    // Frames drawn into the window so far.
    long frames() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kel::window
