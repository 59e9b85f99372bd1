#include "frontends/window/x_errors.h"

#include <dlfcn.h>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#define KELVORAN_X_ERRORS 1
#endif

namespace kel::window {

#ifdef KELVORAN_X_ERRORS

namespace {

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
SetErrorHandler g_set = nullptr;
XErrorHandler g_before = nullptr;
bool g_closing = false;

using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using SetIOErrorExitHandler = void (*)(Display*, void (*)(Display*, void*), void*);
SetIOErrorHandler g_set_io = nullptr;
XIOErrorHandler g_io_before = nullptr;
bool g_display_lost = false;

// Xlib's own prints a line and ends the process: noted instead.
int on_io_error(Display*) {
    g_display_lost = true;
    return 0;
}

// Returning makes Xlib fail every later call on the display instead of
// ending the process.
void on_io_error_exit(Display*, void*) { g_display_lost = true; }

int filter(Display* display, XErrorEvent* e) {
    if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
    // The game has ended and its window is going: what the server says of
    // a window or a resource already gone changes nothing, and must not
    // turn the game's status into Xlib's 1.
    if (g_closing) return 0;
    return g_before ? g_before(display, e) : 0;
}

}  // namespace

void ignore_lost_wakeups() {
    if (g_set) return;
    // Xlib as SDL2 loaded it; no link of our own to it.
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!x11) return;
    g_set = reinterpret_cast<SetErrorHandler>(::dlsym(x11, "XSetErrorHandler"));
    if (g_set) g_before = g_set(filter);
    ::dlclose(x11);  // SDL2 keeps it loaded
}

void ignore_x_errors_while_closing() { g_closing = true; }

void restore_x_errors() {
    g_closing = false;
    if (g_set_io) g_set_io(g_io_before);
    g_set_io = nullptr;
    g_io_before = nullptr;
    if (!g_set) return;
    g_set(g_before);
    g_set = nullptr;
    g_before = nullptr;
}

void end_game_when_display_lost(void* display) {
    g_display_lost = false;
    if (!display || g_set_io) return;
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!x11) return;
    const auto set_exit = reinterpret_cast<SetIOErrorExitHandler>(::dlsym(x11, "XSetIOErrorExitHandler"));
    const auto set_io = reinterpret_cast<SetIOErrorHandler>(::dlsym(x11, "XSetIOErrorHandler"));
    if (set_exit && set_io) {
        set_exit(static_cast<Display*>(display), on_io_error_exit, nullptr);
        g_set_io = set_io;
        g_io_before = set_io(on_io_error);
    }
    ::dlclose(x11);  // SDL2 keeps it loaded
}

bool display_lost() { return g_display_lost; }

#else

void ignore_lost_wakeups() {}
void ignore_x_errors_while_closing() {}
void restore_x_errors() {}
void end_game_when_display_lost(void*) {}
bool display_lost() { return false; }

#endif

}  // namespace kel::window
