// The game in a web page: the text page drawn into a canvas by the VGA
// renderer, keys taken from the page, and the game's blocking waits handed
// back to the browser (Asyncify), so the game's code stays as it is.
#pragma once
#include <cstdint>
#include <string>

#include "console/keyboard_buffer.h"
#include "console/paced_backend.h"
#include "frontends/vga/vga_renderer.h"

namespace kel::web {

class WebBackend : public PacedBackend {
public:
    void present(const TextPage& page, const Cursor& cursor) override;

    // Shows what is still only presented (the end of a game) and sends
    // the files written to the browser's storage.
    void flush();

protected:
    // The page ends a game from outside only to play a recording instead
    // (Module.kelStop): the game's side has gone, as a closed window.
    WaitResult show() override;
    WaitResult sleep_until(std::int64_t deadline_ns) override;
    KeyPoll wait_for_key(std::int64_t deadline_ns) override;
    std::uint8_t take_key() override;
    WaitResult check() override;
    void ring() override {}
    // Under the screen, in the page (kelStatus).
    void show_status(const std::string& utf8) override;

private:
    void draw();
    // Moves the keys the page has queued into the keyboard buffer; true
    // when a key waits.
    bool keys_waiting();
    // The next moment the picture changes by itself (a blink), or forever.
    std::int64_t next_flip_ns() const;

    vga::Renderer vga_;
    TextPage page_{};
    Cursor cursor_{1, 1, false};
    bool have_page_ = false;
    KeyboardBuffer keys_;
    std::string text_;                // the page's text as last mirrored for screen readers
    std::int64_t last_yield_ns_ = 0;  // when the browser last had its turn
};

// The page's 25 rows in UTF-8, trailing blanks cut, one line each.
std::string page_text(const TextPage& page);

}  // namespace kel::web
