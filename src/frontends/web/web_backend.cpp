#include "frontends/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>

#include "core/cp866.h"

// The page's side (web/page.js) keeps the keys in a queue of PC codes and
// draws what it is handed.
EM_JS(int, kel_js_keys_waiting, (), { return Module.kelKeys.length; });
EM_JS(int, kel_js_next_key, (), { return Module.kelKeys.shift(); });
EM_JS(void, kel_js_draw, (const std::uint8_t* rgba, int x, int y, int w, int h), {
    Module.kelDraw(rgba, x, y, w, h);
});
EM_JS(void, kel_js_screen_text, (const char* utf8), { Module.kelScreenText(UTF8ToString(utf8)); });
EM_JS(void, kel_js_files_changed, (), { Module.kelSaveFiles(); });
// Resolves at the next key or after the time given, whichever comes first.
EM_ASYNC_JS(void, kel_js_wait_key, (int ms), {
    await new Promise(resolve => {
        const timer = setTimeout(done, ms);
        function done() {
            clearTimeout(timer);
            Module.kelWake = null;
            resolve();
        }
        Module.kelWake = done;
    });
});

namespace kel::web {

namespace {

// Short waits add up and are waited once they reach this far ahead, as in
// the terminal and the window: the browser gets about 20 frames a second
// of an animation, and the game keeps its pace.
constexpr std::uint64_t frame_us = 50'000;

}  // namespace

std::string page_text(const TextPage& page) {
    std::string out;
    for (int row = 1; row <= screen_rows; ++row) {
        std::string line;
        for (int col = 1; col <= screen_cols; ++col) line += static_cast<char>(page.ch(col, row));
        // Byte 0 shows as a blank.
        std::replace(line.begin(), line.end(), '\0', ' ');
        line.erase(line.find_last_not_of(' ') + 1);
        out += cp866_to_utf8(line);
        if (row < screen_rows) out += '\n';
    }
    return out;
}

WebBackend::WebBackend() = default;

std::uint64_t WebBackend::now_us() const { return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0); }

void WebBackend::present(const TextPage& page, bool cursor_visible) {
    page_ = page;
    have_page_ = true;
    cursor_ = {console().col, console().row, cursor_visible};
}

void WebBackend::draw() {
    if (!have_page_) return;
    const vga::Rect r = vga_.render(page_, cursor_, vga::frame_at(now_us()));
    if (r.empty()) return;
    kel_js_draw(vga_.rgba(), r.x, r.y, r.width, r.height);
    std::string text = page_text(page_);
    if (text != text_) {
        text_ = std::move(text);
        kel_js_screen_text(text_.c_str());
    }
    // Whatever the game wrote since the last frame goes to the browser's
    // storage before the player sees the next screen.
    kel_js_files_changed();
}

void WebBackend::flush() {
    draw();
    kel_js_files_changed();
}

// The waits added up so far are waited now, the picture kept up (blink).
void WebBackend::settle() {
    draw();
    for (;;) {
        const std::uint64_t now = now_us();
        if (sleep_due_ <= now) break;
        std::uint64_t until = sleep_due_;
        if (const std::uint64_t frames = vga::Renderer::frames_until_change(page_, cursor_, vga::frame_at(now)))
            until = std::min(until, vga::micros_of_frame(vga::frame_at(now) + frames));
        emscripten_sleep(static_cast<unsigned>((until - now + 999) / 1000));
        last_yield_us_ = now_us();
        draw();
    }
}

// Until a key comes, waking only when a blink flips.
void WebBackend::wait_for_key() {
    while (!kel_js_keys_waiting()) {
        const std::uint64_t now = now_us();
        int ms = 60'000;
        if (const std::uint64_t frames = vga::Renderer::frames_until_change(page_, cursor_, vga::frame_at(now))) {
            const std::uint64_t flip = vga::micros_of_frame(vga::frame_at(now) + frames);
            ms = flip > now ? static_cast<int>((flip - now + 999) / 1000) : 1;
        }
        kel_js_wait_key(ms);
        last_yield_us_ = now_us();
        draw();
    }
}

bool WebBackend::key_waiting() {
    settle();
    // Keys arrive only while the browser has its turn, which the waits
    // give it; a game that looked at the keyboard without waiting would
    // never see one, so it gets a turn once a frame's time has passed.
    if (!kel_js_keys_waiting() && now_us() - last_yield_us_ >= frame_us) {
        emscripten_sleep(0);
        last_yield_us_ = now_us();
        draw();
    }
    return kel_js_keys_waiting() > 0;
}

std::uint8_t WebBackend::read_key() {
    settle();
    wait_for_key();
    return static_cast<std::uint8_t>(kel_js_next_key());
}

void WebBackend::sleep_micro(std::uint32_t micros) {
    const std::uint64_t now = now_us();
    if (sleep_due_ < now) sleep_due_ = now;
    sleep_due_ += micros;
    if (sleep_due_ - now >= frame_us) settle();
}

}  // namespace kel::web
