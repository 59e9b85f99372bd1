#include "frontends/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>

#include "base/cp866.h"
#include "console/pc_keyboard.h"

// The page's side (web/page.js) keeps the keys in a queue of PC codes and
// draws what it is handed. JavaScript, which clang-format would take for C++
// (an arrow becomes "= >"): left as written.
// clang-format off
EM_JS(int, kel_js_keys_waiting, (), { return Module.kelKeys.length; });
EM_JS(int, kel_js_next_key, (), { return Module.kelKeys.shift(); });
EM_JS(void, kel_js_draw, (const std::uint8_t* rgba, int x, int y, int w, int h), { Module.kelDraw(rgba, x, y, w, h); });
EM_JS(void, kel_js_screen_text, (const char* utf8), { Module.kelScreenText(UTF8ToString(utf8)); });
EM_JS(void, kel_js_files_changed, (), { Module.kelSaveFiles(); });
EM_JS(int, kel_js_stopped, (), { return Module.kelStop ? 1 : 0; });
EM_JS(void, kel_js_status, (const char* utf8), {
    if (Module.kelStatus) Module.kelStatus(UTF8ToString(utf8));
});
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
// clang-format on

extern "C" {

// The PC codes of a key event, from the game's one keyboard table
// (console/pc_keyboard.h): the event's key (its name or its character) and
// the modifiers held (1 Shift, 2 Ctrl, 4 Alt). -1 for a key the game never
// sees, a byte as itself, an extended key as 256 + its scan code.
static_assert(kel::pc_shift == 1 && kel::pc_ctrl == 2 && kel::pc_alt == 4, "the page's modifier bits");
EMSCRIPTEN_KEEPALIVE int kel_pc_key(const char* key, int mods) {
    return kel::packed_pc_codes(kel::pc_codes_of_key_name(key ? key : "", static_cast<unsigned>(mods) & 7));
}

}  // extern "C"

namespace kel::web {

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

void WebBackend::present(const TextPage& page, const Cursor& cursor) {
    page_ = page;
    cursor_ = cursor;
    have_page_ = true;
}

bool WebBackend::keys_waiting() {
    while (kel_js_keys_waiting()) {
        const auto code = static_cast<std::uint8_t>(kel_js_next_key());
        if (code == 0 && kel_js_keys_waiting())
            keys_.push_extended(static_cast<std::uint8_t>(kel_js_next_key()));
        else if (code != 0)
            keys_.push(code);
    }
    return !keys_.empty();
}

void WebBackend::draw() {
    if (!have_page_) return;
    const vga::Rect r = vga_.render(page_, cursor_, vga::frame_at(static_cast<std::uint64_t>(now_ns() / 1000)));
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

void WebBackend::show_status(const std::string& utf8) { kel_js_status(utf8.c_str()); }

void WebBackend::flush() {
    draw();
    kel_js_files_changed();
}

std::int64_t WebBackend::next_flip_ns() const {
    const auto frame = vga::frame_at(static_cast<std::uint64_t>(now_ns() / 1000));
    const std::uint64_t frames = vga::Renderer::frames_until_change(page_, cursor_, frame);
    if (frames == 0) return forever;
    return static_cast<std::int64_t>(vga::micros_of_frame(frame + frames)) * 1000;
}

// SIGHUP, as for a closed window.
WaitResult WebBackend::check() { return {kel_js_stopped() ? 1 : 0}; }

WaitResult WebBackend::show() {
    draw();
    return {};
}

// The browser has its turn while the game sleeps; the picture is kept up.
WaitResult WebBackend::sleep_until(std::int64_t deadline_ns) {
    for (;;) {
        if (const auto c = check(); c.closed()) return c;
        const std::int64_t now = now_ns();
        if (now >= deadline_ns) return {};
        const std::int64_t until = std::min(deadline_ns, next_flip_ns());
        emscripten_sleep(static_cast<unsigned>(std::max<std::int64_t>(0, (until - now + 999'999) / 1'000'000)));
        last_yield_ns_ = now_ns();
        draw();
    }
}

KeyPoll WebBackend::wait_for_key(std::int64_t deadline_ns) {
    // Keys arrive only while the browser has its turn, which the waits
    // give it; a game that looked at the keyboard without waiting would
    // never see one, so a look gets a turn once a frame's time has passed.
    if (deadline_ns == 0) {
        if (!keys_waiting() && now_ns() - last_yield_ns_ >= frame_ns) {
            emscripten_sleep(0);
            last_yield_ns_ = now_ns();
            draw();
        }
        return {keys_waiting()};
    }
    while (!keys_waiting()) {
        if (const auto c = check(); c.closed()) return {false, c.end_signal};
        const std::int64_t now = now_ns();
        if (now >= deadline_ns) return {false};
        const std::int64_t until = std::min(deadline_ns, next_flip_ns());
        // At most a minute at a time (a wait for ever is many of them).
        const std::int64_t ms = std::clamp<std::int64_t>((until - now + 999'999) / 1'000'000, 1, 60'000);
        kel_js_wait_key(static_cast<int>(ms));
        last_yield_ns_ = now_ns();
        draw();
    }
    return {true};
}

std::uint8_t WebBackend::take_key() { return keys_.take(); }

}  // namespace kel::web
