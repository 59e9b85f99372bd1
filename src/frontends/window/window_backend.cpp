#include "frontends/window/window_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "console/keyboard_buffer.h"
#include "console/signal_policy.h"
#include "frontends/vga/vga_renderer.h"
#include "frontends/window/scaled_picture.h"
#include "frontends/window/sdl_keys.h"
#include "frontends/window/x_errors.h"

namespace kel::window {

namespace {

// How often a wait looks for a signal that ends the game (the policy's
// handler only notes it; the window has no pipe to wake).
constexpr int signal_look_ms = 100;

// SDL2 is loaded when a window opens, not when the program starts: the
// terminal game, the default, neither waits for SDL's libraries (sound,
// X11, Wayland and the rest) to load nor carries them in memory.
struct SdlLibrary {
    decltype(&::SDL_CreateRGBSurfaceWithFormat) CreateRGBSurfaceWithFormat;
    decltype(&::SDL_CreateWindow) CreateWindow;
    decltype(&::SDL_DestroyWindow) DestroyWindow;
    decltype(&::SDL_FreeSurface) FreeSurface;
    decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&::SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_GetHint) GetHint;
    decltype(&::SDL_GetModState) GetModState;
    decltype(&::SDL_GetWindowFlags) GetWindowFlags;
    decltype(&::SDL_GetWindowSurface) GetWindowSurface;
    decltype(&::SDL_GetWindowWMInfo) GetWindowWMInfo;
    decltype(&::SDL_Init) Init;
    decltype(&::SDL_PollEvent) PollEvent;
    decltype(&::SDL_Quit) Quit;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_SetWindowFullscreen) SetWindowFullscreen;
    decltype(&::SDL_SetWindowMinimumSize) SetWindowMinimumSize;
    decltype(&::SDL_SetWindowTitle) SetWindowTitle;
    decltype(&::SDL_StartTextInput) StartTextInput;
    decltype(&::SDL_UpdateWindowSurface) UpdateWindowSurface;
    decltype(&::SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
    decltype(&::SDL_UpperBlit) UpperBlit;
    decltype(&::SDL_WaitEventTimeout) WaitEventTimeout;
};

constexpr const char* sdl_library_name = "libSDL2-2.0.so.0";

const SdlLibrary& sdl() {
    static const SdlLibrary library = [] {
        void* handle = ::dlopen(sdl_library_name, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw WindowError(std::string("cannot load SDL2 (") + sdl_library_name +
                              ", package libsdl2-2.0-0): " + ::dlerror());
        SdlLibrary l{};
        auto load = [&](auto& function, const char* name) {
            void* address = ::dlsym(handle, name);
            if (!address) throw WindowError(std::string("SDL2 lacks ") + name);
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(address);
        };
        load(l.CreateRGBSurfaceWithFormat, "SDL_CreateRGBSurfaceWithFormat");
        load(l.CreateWindow, "SDL_CreateWindow");
        load(l.SetWindowTitle, "SDL_SetWindowTitle");
        load(l.DestroyWindow, "SDL_DestroyWindow");
        load(l.FreeSurface, "SDL_FreeSurface");
        load(l.GetCurrentVideoDriver, "SDL_GetCurrentVideoDriver");
        load(l.GetDisplayUsableBounds, "SDL_GetDisplayUsableBounds");
        load(l.GetError, "SDL_GetError");
        load(l.GetHint, "SDL_GetHint");
        load(l.GetModState, "SDL_GetModState");
        load(l.GetWindowFlags, "SDL_GetWindowFlags");
        load(l.GetWindowSurface, "SDL_GetWindowSurface");
        load(l.GetWindowWMInfo, "SDL_GetWindowWMInfo");
        load(l.Init, "SDL_Init");
        load(l.PollEvent, "SDL_PollEvent");
        load(l.Quit, "SDL_Quit");
        load(l.SetHint, "SDL_SetHint");
        load(l.SetWindowFullscreen, "SDL_SetWindowFullscreen");
        load(l.SetWindowMinimumSize, "SDL_SetWindowMinimumSize");
        load(l.StartTextInput, "SDL_StartTextInput");
        load(l.UpdateWindowSurface, "SDL_UpdateWindowSurface");
        load(l.UpdateWindowSurfaceRects, "SDL_UpdateWindowSurfaceRects");
        load(l.UpperBlit, "SDL_UpperBlit");
        load(l.WaitEventTimeout, "SDL_WaitEventTimeout");
        return l;
    }();
    return library;
}

// The video drivers that show nothing: SDL falls back on them when it
// finds no display, and takes them only when asked by name.
bool shows_nothing(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

// Why SDL found no display, for the player.
std::string no_display_reason() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wayland || !*wayland)) return "there is no display (DISPLAY is not set)";
    std::string why = "the display ";
    why += x && *x ? std::string("DISPLAY=") + x : std::string("WAYLAND_DISPLAY=") + wayland;
    return why + " cannot be reached";
}

// How often a short wait of the game looks at the window's events.
constexpr std::int64_t event_look_ns = 10'000'000;

}  // namespace

struct WindowBackend::Impl {
    WindowOptions options;
    int scale = 2;  // the window's first scale, as it fitted the display
    SDL_Window* window = nullptr;
    // The window's own pixels, or a 32-bit copy of them blitted into the
    // window when the window's pixels are of another kind.
    SDL_Surface* shown = nullptr;
    SDL_Surface* canvas = nullptr;
    int shown_width = 0, shown_height = 0;
    // Signals as every front end takes them; the window answers none of
    // its own (SIGWINCH and SIGTSTP keep their default actions).
    std::optional<SignalPolicyInPlace> signals;

    vga::Renderer vga;
    TextPage page{};
    Cursor cursor{1, 1, false};
    bool have_page = false;
    bool window_stale = true;  // the window lost its picture (shown, resized, exposed)
    KeyboardBuffer keys;
    std::vector<SDL_Rect> sent;
    int end_signal = 0;
    std::int64_t last_look_ns = 0;
    long frames = 0;

    void open();
    void close();
    static std::uint64_t frame() { return vga::frame_at(static_cast<std::uint64_t>(now_ns() / 1000)); }
    // The pixels to draw into, made anew when the window's changed size.
    bool take_surface();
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
    ignore_lost_wakeups();
    if (sdl().Init(SDL_INIT_VIDEO) != 0) {
        restore_x_errors();
        throw WindowError(std::string("no window can be opened: ") + sdl().GetError());
    }
    const char* driver = sdl().GetCurrentVideoDriver();
    const char* asked = sdl().GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver || (shows_nothing(driver) && !(asked && *asked))) {
        sdl().Quit();
        restore_x_errors();
        throw WindowError("no window can be opened: " + no_display_reason());
    }
    // On X the window's pixels go to the server as they are (shared
    // memory on a local display): the changed cells cost microseconds.
    // SDL's default would send them through an OpenGL texture, which
    // without a GPU is a software rasteriser costing a fifth of a core
    // and a hundred megabytes.
    if (std::string(driver) == "x11") sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // No bigger than the display can show.
    scale = std::max(1, options.scale);
    SDL_Rect usable{};
    if (sdl().GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        scale = scale_that_fits(scale, usable.w, usable.h, options.stretch);
    window = sdl().CreateWindow("Kelvoran", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, vga::image_width * scale,
                                picture_height(options.stretch) * scale,
                                SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window) {
        const std::string why = sdl().GetError();
        sdl().Quit();
        restore_x_errors();
        throw WindowError("no window can be opened: " + why);
    }
    sdl().SetWindowMinimumSize(window, vga::image_width / 2, picture_height(options.stretch) / 2);
    SDL_SysWMinfo wm{};
    SDL_VERSION(&wm.version);
    if (sdl().GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11)
        end_game_when_display_lost(wm.info.x11.display);
    if (!take_surface()) {
        const std::string why = sdl().GetError();
        close();
        throw WindowError("cannot draw into the window: " + why);
    }
    sdl().StartTextInput();
    signals.emplace(SignalHooks{});
}

void WindowBackend::Impl::close() {
    signals.reset();
    if (canvas && canvas != shown) sdl().FreeSurface(canvas);
    canvas = shown = nullptr;
    if (window && display_lost()) {
        // Nothing is left to close on a display that has gone; SDL would
        // only fail at each step.
        restore_x_errors();
    } else if (window) {
        ignore_x_errors_while_closing();
        sdl().DestroyWindow(window);
        sdl().Quit();
        restore_x_errors();
    }
    window = nullptr;
}

bool WindowBackend::Impl::take_surface() {
    // The same surface while the window keeps its size; a new one after.
    SDL_Surface* now = sdl().GetWindowSurface(window);
    if (!now) return false;
    if (now == shown && canvas && shown_width == now->w && shown_height == now->h) return true;
    if (canvas && canvas != shown) sdl().FreeSurface(canvas);
    shown = now;
    shown_width = now->w;
    shown_height = now->h;
    canvas = now;
    const Uint32 format = now->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
        canvas = sdl().CreateRGBSurfaceWithFormat(0, now->w, now->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!canvas) return false;
    }
    window_stale = true;
    return true;
}

// Brings the window up to the page: the cells that changed are scaled
// into the window's pixels and only they are sent; nothing is sent when
// nothing changed.
void WindowBackend::Impl::draw() {
    if (!have_page || !window || display_lost()) return;
    const vga::Rect changed = vga.render(page, cursor, frame());
    if (changed.empty() && !window_stale) return;
    if (!take_surface()) return;
    const Pixels to{static_cast<std::uint8_t*>(canvas->pixels), canvas->pitch, canvas->w, canvas->h};
    const Placement at = place_picture(canvas->w, canvas->h, options.stretch);
    sent.clear();
    if (window_stale) {
        clear(to);
        draw_part(vga.rgba(), {0, 0, vga::image_width, vga::image_height}, at, to);
        sent.push_back({0, 0, canvas->w, canvas->h});
    } else {
        for (const vga::Rect& run : vga.changed_runs()) {
            const vga::Rect r = draw_part(vga.rgba(), run, at, to);
            if (!r.empty()) sent.push_back({r.x, r.y, r.width, r.height});
        }
    }
    if (canvas != shown)
        for (SDL_Rect& r : sent) {
            SDL_Rect into = r;
            sdl().UpperBlit(canvas, &r, shown, &into);
        }
    if (window_stale)
        sdl().UpdateWindowSurface(window);
    else if (!sent.empty())
        sdl().UpdateWindowSurfaceRects(window, sent.data(), static_cast<int>(sent.size()));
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
    while (!display_lost() && sdl().PollEvent(&e)) handle(e);
    if (end_signal == 0 && SignalPolicyInPlace::end_signal() != 0) end_signal = SignalPolicyInPlace::end_signal();
    // The X server has gone: the game ends as when the window is closed.
    if (end_signal == 0 && display_lost()) end_signal = SIGHUP;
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
    if (w.end_signal == 0 && (SignalPolicyInPlace::end_signal() != 0 || now_ns() - w.last_look_ns >= event_look_ns))
        w.take_events();
    return {w.end_signal};
}

// SDL has no bell of its own; the page it rings over is shown.
void WindowBackend::ring() {}

// In the window's title, after the game's name ("Kelvoran" alone for none).
void WindowBackend::show_status(const std::string& utf8) {
    if (impl_->window) sdl().SetWindowTitle(impl_->window, utf8.empty() ? "Kelvoran" : ("Kelvoran - " + utf8).c_str());
}

long WindowBackend::frames() const { return impl_->frames; }

int WindowBackend::scale() const { return impl_->scale; }

int WindowBackend::signal_received() { return SignalPolicyInPlace::end_signal(); }

void WindowBackend::end_by_signal(int signo) { kel::end_by_signal(signo); }

}  // namespace kel::window
