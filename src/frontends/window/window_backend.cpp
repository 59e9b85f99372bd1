#include "frontends/window/window_backend.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <deque>
#include <string>

#include "frontends/vga/vga_renderer.h"
#include "frontends/window/sdl_keys.h"

namespace kel::window {

namespace {

// The signals that end the game; the handler only notes the first, which
// the next wait reports (a wait looks at least this often).
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int signal_look_ms = 100;
volatile sig_atomic_t g_end_signal = 0;

void on_signal(int signo) {
    if (g_end_signal == 0) g_end_signal = signo;
}

// How often a short wait of the game looks at the window's events.
constexpr std::int64_t event_look_ns = 10'000'000;

}  // namespace

struct WindowBackend::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    struct sigaction old_actions[4]{};
    bool handlers = false;

    vga::Renderer vga;
    TextPage page{};
    Cursor cursor{1, 1, false};
    bool have_page = false;
    bool window_stale = true;  // the window lost its picture (shown, resized, exposed)
    std::deque<std::uint8_t> keys;
    int end_signal = 0;
    std::int64_t last_look_ns = 0;
    long frames = 0;

    void open();
    void close();
    int image_height() const { return options.stretch ? vga::image_width * 3 / 4 : vga::image_height; }
    static std::uint64_t frame() { return vga::frame_at(static_cast<std::uint64_t>(now_ns() / 1000)); }
    void draw();
    void handle(const SDL_Event& e);
    void take_events();
    // Waits in SDL's event wait until the deadline, a key (when keys_end)
    // or the end of the game, waking to draw when a blink flips.
    void wait(std::int64_t deadline_ns, bool keys_end);
};

void WindowBackend::Impl::open() {
    // The game sees to the signals itself, as the terminal does.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw WindowError(std::string("cannot start SDL: ") + SDL_GetError());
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
    g_end_signal = 0;
    for (int i = 0; i < 4; ++i) {
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(ending_signals[i], &sa, &old_actions[i]);
    }
    handlers = true;
}

void WindowBackend::Impl::close() {
    if (handlers)
        for (int i = 0; i < 4; ++i) sigaction(ending_signals[i], &old_actions[i], nullptr);
    handlers = false;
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
        case SDL_QUIT:
            if (end_signal == 0) end_signal = SIGHUP;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && end_signal == 0) end_signal = SIGHUP;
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
            if (key == SDLK_c && (mods & KMOD_CTRL)) {
                if (end_signal == 0) end_signal = SIGINT;
                break;
            }
            for (char c : pc_codes_of_key(key, mods)) keys.push_back(static_cast<std::uint8_t>(c));
            break;
        }
        case SDL_TEXTINPUT:
            // With Alt or Ctrl held the key press made the code already.
            if (SDL_GetModState() & (KMOD_ALT | KMOD_CTRL)) break;
            for (char c : pc_codes_of_text(e.text.text)) keys.push_back(static_cast<std::uint8_t>(c));
            break;
        default: break;
    }
}

void WindowBackend::Impl::take_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (end_signal == 0 && g_end_signal != 0) end_signal = g_end_signal;
    last_look_ns = now_ns();
}

void WindowBackend::Impl::wait(std::int64_t deadline_ns, bool keys_end) {
    for (;;) {
        take_events();
        draw();
        if (end_signal != 0 || (keys_end && !keys.empty())) return;
        const std::int64_t now = now_ns();
        if (now >= deadline_ns) return;
        std::int64_t until = deadline_ns;
        if (const std::uint64_t frames_left = vga::Renderer::frames_until_change(page, cursor, frame())) {
            const auto flip = static_cast<std::int64_t>(vga::micros_of_frame(frame() + frames_left)) * 1000;
            until = std::min(until, flip);
        }
        const std::int64_t left_ms = (until - now + 999'999) / 1'000'000;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::clamp<std::int64_t>(left_ms, 1, signal_look_ms))))
            handle(e);
    }
}

WindowBackend::WindowBackend(const WindowOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    impl_->open();
}

WindowBackend::~WindowBackend() { shutdown(); }

void WindowBackend::shutdown() {
    if (impl_) impl_->close();
}

void WindowBackend::present(const TextPage& page, const Cursor& cursor) {
    impl_->page = page;
    impl_->cursor = cursor;
    impl_->have_page = true;
}

WaitResult WindowBackend::show() {
    impl_->take_events();
    impl_->draw();
    return {impl_->end_signal};
}

WaitResult WindowBackend::sleep_until(std::int64_t deadline_ns) {
    impl_->wait(deadline_ns, false);
    return {impl_->end_signal};
}

KeyPoll WindowBackend::wait_for_key(std::int64_t deadline_ns) {
    impl_->wait(deadline_ns, true);
    if (impl_->end_signal != 0) return {false, impl_->end_signal};
    return {!impl_->keys.empty()};
}

std::uint8_t WindowBackend::take_key() {
    const std::uint8_t k = impl_->keys.front();
    impl_->keys.pop_front();
    return k;
}

WaitResult WindowBackend::check() {
    auto& w = *impl_;
    if (w.end_signal == 0 && (g_end_signal != 0 || now_ns() - w.last_look_ns >= event_look_ns)) w.take_events();
    return {w.end_signal};
}

// SDL has no bell of its own; the page it rings over is shown.
void WindowBackend::ring() {}

long WindowBackend::frames() const { return impl_->frames; }

}  // namespace kel::window
