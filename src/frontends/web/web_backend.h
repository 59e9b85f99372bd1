// The game in a web page: the text page drawn into a canvas by the VGA
// renderer, keys taken from the page, and the game's blocking waits handed
// back to the browser (Asyncify), so the game's code stays as it is.
#pragma once
#include <cstdint>
#include <string>

#include "console/console.h"
#include "frontends/vga/vga_renderer.h"

namespace kel::web {

class WebBackend : public Backend {
public:
    WebBackend();

    void present(const TextPage& page, bool cursor_visible) override;
    bool key_waiting() override;
    std::uint8_t read_key() override;
    void sleep_micro(std::uint32_t micros) override;

    // Shows what is still only presented (the end of a game).
    void flush();

private:
    void draw();
    void settle();
    void wait_for_key();
    std::uint64_t now_us() const;

    vga::Renderer vga_;
    TextPage page_{};
    vga::Cursor cursor_;
    bool have_page_ = false;
    std::string text_;  // the page's text as last mirrored for screen readers
    std::uint64_t sleep_due_ = 0;
    std::uint64_t last_yield_us_ = 0;  // when the browser last had its turn
};

// The page's 25 rows in UTF-8, trailing blanks cut, one line each.
std::string page_text(const TextPage& page);

}  // namespace kel::web
