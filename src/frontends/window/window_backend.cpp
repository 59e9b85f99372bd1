#include "frontends/window/window_backend.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <deque>
#include <string>

#include "core/program.h"
#include "frontends/vga/vga_renderer.h"
#include "frontends/window/sdl_keys.h"

namespace kel::window {

namespace {

// The game's many short waits (1.4 ms a snowflake, 3 ms a spinner tick)
// add up to one wait and one frame once they reach this far ahead, as on
// the terminal: the pace stays the game's, the window gets about 20 new
// frames a second at most while the game animates.
constexpr std::uint64_t frame_us = 50'000;

std::uint64_t now_us() { return SDL_GetPerformanceCounter() * 1'000'000 / SDL_GetPerformanceFrequency(); }

[[noreturn]] void end_as_closed() { throw ProgramEnd{128 + SIGHUP, {}}; }

}  // namespace

struct WindowBackend::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    vga::Renderer vga;
    std::uint64_t start_us = 0;

    TextPage page{};
    vga::Cursor cursor;
    bool have_page = false;
    bool window_stale = true;  // the window lost its picture (shown, resized, exposed)
    std::uint64_t sleep_due = 0;
    std::deque<std::uint8_t> keys;
    long frames = 0;

    void open();
    void close();
    std::uint64_t frame() const { return vga::frame_at(now_us() - start_us); }
    void draw();
    void handle(const SDL_Event& e);
    void take_events();
    void wait_events(std::uint64_t until_us);
    void settle();
    int image_height() const { return options.stretch ? vga::image_width * 3 / 4 : vga::image_height; }
};

void WindowBackend::Impl::open() {
    // The window closing (and SIGINT/SIGTERM) come as SDL_QUIT.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw WindowError(std::string("cannot start SDL: ") + SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const int scale = std::max(1, options.scale);
    window = SDL_CreateWindow("Kelvoran", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, vga::image_width * scale,
                              image_height() * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                  (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window) {
        const std::string why = SDL_GetError();
        SDL_Quit();
        throw WindowError("cannot open a window: " + why);
    }
    SDL_SetWindowMinimumSize(window, vga::image_width / 2, image_height() / 2);
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, vga::image_width,
                                    vga::image_height);
    if (!texture) {
        const std::string why = SDL_GetError();
        close();
        throw WindowError("cannot draw into the window: " + why);
    }
    SDL_StartTextInput();
    start_us = now_us();
}

void WindowBackend::Impl::close() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) {
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

// Brings the window up to the page: the cells that changed are drawn and
// sent; nothing is presented when nothing changed.
void WindowBackend::Impl::draw() {
    if (!have_page || !window) return;
    const vga::Rect r = vga.render(page, cursor, frame());
    if (r.empty() && !window_stale) return;
    if (!r.empty()) {
        const SDL_Rect dirty{r.x, r.y, r.width, r.height};
        SDL_UpdateTexture(texture, &dirty, vga.rgba() + (r.y * vga::image_width + r.x) * 4, vga::image_width * 4);
    }
    // The largest whole scale that fits, centred on black.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const int scale = std::max(1, std::min(w / vga::image_width, h / image_height()));
    const SDL_Rect to{(w - vga::image_width * scale) / 2, (h - image_height() * scale) / 2, vga::image_width * scale,
                      image_height() * scale};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &to);
    SDL_RenderPresent(renderer);
    window_stale = false;
    ++frames;
}

void WindowBackend::Impl::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: end_as_closed();
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) end_as_closed();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                window_stale = true;
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            const Uint16 mods = e.key.keysym.mod;
            if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mods & KMOD_ALT)) {
                const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                window_stale = true;
                break;
            }
            // Ctrl-C ends the game at once, as in the terminal.
            if (key == SDLK_c && (mods & KMOD_CTRL)) throw ProgramEnd{128 + SIGINT, {}};
            for (char c : pc_codes_of_key(key, mods)) keys.push_back(static_cast<std::uint8_t>(c));
            break;
        }
        case SDL_TEXTINPUT:
            // With Alt held the key press made the code already.
            if (SDL_GetModState() & KMOD_ALT) break;
            for (char c : pc_codes_of_text(e.text.text)) keys.push_back(static_cast<std::uint8_t>(c));
            break;
        default: break;
    }
}

void WindowBackend::Impl::take_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

// Waits in SDL's event wait until the moment given (0: until a key comes),
// waking only to draw when a blink flips or the window needs its picture.
void WindowBackend::Impl::wait_events(std::uint64_t until_us) {
    for (;;) {
        take_events();
        draw();
        if (!keys.empty() && until_us == 0) return;
        const std::uint64_t now = now_us();
        if (until_us != 0 && now >= until_us) return;
        std::uint64_t next = until_us;
        if (const std::uint64_t frames_left = vga::Renderer::frames_until_change(page, cursor, frame())) {
            const std::uint64_t flip = start_us + vga::micros_of_frame(frame() + frames_left);
            if (next == 0 || flip < next) next = flip;
        }
        int timeout_ms = 1000;
        if (next != 0) timeout_ms = static_cast<int>(std::min<std::uint64_t>(1000, (next - std::min(next, now) + 999) / 1000));
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, std::max(timeout_ms, 1))) handle(e);
    }
}

// The waits added up so far are waited now.
void WindowBackend::Impl::settle() {
    if (sleep_due > now_us()) wait_events(sleep_due);
    take_events();
    draw();
}

WindowBackend::WindowBackend(const WindowOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    impl_->open();
}

WindowBackend::~WindowBackend() { shutdown(); }

void WindowBackend::shutdown() {
    if (impl_) impl_->close();
}

void WindowBackend::present(const TextPage& page, bool cursor_visible) {
    auto& w = *impl_;
    w.page = page;
    w.have_page = true;
    w.cursor = {console().col, console().row, cursor_visible};
}

bool WindowBackend::key_waiting() {
    auto& w = *impl_;
    w.settle();
    return !w.keys.empty();
}

std::uint8_t WindowBackend::read_key() {
    auto& w = *impl_;
    w.settle();
    w.wait_events(0);
    const std::uint8_t k = w.keys.front();
    w.keys.pop_front();
    return k;
}

void WindowBackend::sleep_micro(std::uint32_t micros) {
    auto& w = *impl_;
    const std::uint64_t now = now_us();
    if (w.sleep_due < now) w.sleep_due = now;
    w.sleep_due += micros;
    if (w.sleep_due - now >= frame_us) w.settle();
}

long WindowBackend::frames() const { return impl_->frames; }

}  // namespace kel::window
