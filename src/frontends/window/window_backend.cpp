#include "frontends/window/window_backend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <type_traits>

#include "console/keyboard_buffer.h"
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

// SDL2 is loaded when a window opens, not when the program starts: the
// terminal game, the default, neither waits for SDL's libraries (sound,
// X11, Wayland and the rest) to load nor carries them in memory.
struct SdlLibrary {
    decltype(&::SDL_CreateRenderer) CreateRenderer;
    decltype(&::SDL_CreateTexture) CreateTexture;
    decltype(&::SDL_CreateWindow) CreateWindow;
    decltype(&::SDL_DestroyRenderer) DestroyRenderer;
    decltype(&::SDL_DestroyTexture) DestroyTexture;
    decltype(&::SDL_DestroyWindow) DestroyWindow;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_GetModState) GetModState;
    decltype(&::SDL_GetRendererOutputSize) GetRendererOutputSize;
    decltype(&::SDL_GetWindowFlags) GetWindowFlags;
    decltype(&::SDL_Init) Init;
    decltype(&::SDL_PollEvent) PollEvent;
    decltype(&::SDL_Quit) Quit;
    decltype(&::SDL_RenderClear) RenderClear;
    decltype(&::SDL_RenderCopy) RenderCopy;
    decltype(&::SDL_RenderPresent) RenderPresent;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_SetRenderDrawColor) SetRenderDrawColor;
    decltype(&::SDL_SetWindowFullscreen) SetWindowFullscreen;
    decltype(&::SDL_SetWindowMinimumSize) SetWindowMinimumSize;
    decltype(&::SDL_StartTextInput) StartTextInput;
    decltype(&::SDL_UpdateTexture) UpdateTexture;
    decltype(&::SDL_WaitEventTimeout) WaitEventTimeout;
};

constexpr const char* sdl_library_name = "libSDL2-2.0.so.0";

const SdlLibrary& sdl() {
    static const SdlLibrary library = [] {
        void* handle = ::dlopen(sdl_library_name, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw WindowError(std::string("cannot load SDL2 (") + sdl_library_name + ", package libsdl2-2.0-0): " +
                              ::dlerror());
        SdlLibrary l{};
        auto load = [&](auto& function, const char* name) {
            void* address = ::dlsym(handle, name);
            if (!address) throw WindowError(std::string("SDL2 lacks ") + name);
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(address);
        };
        load(l.CreateRenderer, "SDL_CreateRenderer");
        load(l.CreateTexture, "SDL_CreateTexture");
        load(l.CreateWindow, "SDL_CreateWindow");
        load(l.DestroyRenderer, "SDL_DestroyRenderer");
        load(l.DestroyTexture, "SDL_DestroyTexture");
        load(l.DestroyWindow, "SDL_DestroyWindow");
        load(l.GetError, "SDL_GetError");
        load(l.GetModState, "SDL_GetModState");
        load(l.GetRendererOutputSize, "SDL_GetRendererOutputSize");
        load(l.GetWindowFlags, "SDL_GetWindowFlags");
        load(l.Init, "SDL_Init");
        load(l.PollEvent, "SDL_PollEvent");
        load(l.Quit, "SDL_Quit");
        load(l.RenderClear, "SDL_RenderClear");
        load(l.RenderCopy, "SDL_RenderCopy");
        load(l.RenderPresent, "SDL_RenderPresent");
        load(l.SetHint, "SDL_SetHint");
        load(l.SetRenderDrawColor, "SDL_SetRenderDrawColor");
        load(l.SetWindowFullscreen, "SDL_SetWindowFullscreen");
        load(l.SetWindowMinimumSize, "SDL_SetWindowMinimumSize");
        load(l.StartTextInput, "SDL_StartTextInput");
        load(l.UpdateTexture, "SDL_UpdateTexture");
        load(l.WaitEventTimeout, "SDL_WaitEventTimeout");
        return l;
    }();
    return library;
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
    KeyboardBuffer keys;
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
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (sdl().Init(SDL_INIT_VIDEO) != 0) throw WindowError(std::string("cannot start SDL: ") + sdl().GetError());
    const int scale = std::max(1, options.scale);
    window = sdl().CreateWindow("Kelvoran", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, vga::image_width * scale,
                              image_height() * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                  (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window) {
        const std::string why = sdl().GetError();
        sdl().Quit();
        throw WindowError("cannot open a window: " + why);
    }
    sdl().SetWindowMinimumSize(window, vga::image_width / 2, image_height() / 2);
    renderer = sdl().CreateRenderer(window, -1, 0);
    if (renderer)
        texture = sdl().CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, vga::image_width,
                                    vga::image_height);
    if (!texture) {
        const std::string why = sdl().GetError();
        close();
        throw WindowError("cannot draw into the window: " + why);
    }
    sdl().StartTextInput();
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
    if (texture) sdl().DestroyTexture(texture);
    if (renderer) sdl().DestroyRenderer(renderer);
    if (window) {
        sdl().DestroyWindow(window);
        sdl().Quit();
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
        sdl().UpdateTexture(texture, &dirty, vga.rgba() + (r.y * vga::image_width + r.x) * 4, vga::image_width * 4);
    }
    // The largest whole scale that fits, centred on black.
    int w = 0, h = 0;
    sdl().GetRendererOutputSize(renderer, &w, &h);
    const int scale = std::max(1, std::min(w / vga::image_width, h / image_height()));
    const SDL_Rect to{(w - vga::image_width * scale) / 2, (h - image_height() * scale) / 2, vga::image_width * scale,
                      image_height() * scale};
    sdl().SetRenderDrawColor(renderer, 0, 0, 0, 255);
    sdl().RenderClear(renderer);
    sdl().RenderCopy(renderer, texture, nullptr, &to);
    sdl().RenderPresent(renderer);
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
                const bool full = sdl().GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                sdl().SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                window_stale = true;
                break;
            }
            // Ctrl-C ends the game at once, as in the terminal.
            if (key == SDLK_c && (mods & KMOD_CTRL)) {
                if (end_signal == 0) end_signal = SIGINT;
                break;
            }
            keys.push_codes(pc_codes_of_key(key, mods));
            break;
        }
        case SDL_TEXTINPUT:
            // With Alt or Ctrl held the key press made the code already.
            if (sdl().GetModState() & (KMOD_ALT | KMOD_CTRL)) break;
            keys.push_codes(pc_codes_of_text(e.text.text));
            break;
        default: break;
    }
}

void WindowBackend::Impl::take_events() {
    SDL_Event e;
    while (sdl().PollEvent(&e)) handle(e);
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
        if (sdl().WaitEventTimeout(&e, static_cast<int>(std::clamp<std::int64_t>(left_ms, 1, signal_look_ms))))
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
    const std::uint8_t k = impl_->keys.take();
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
