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
    if (!g_set) return;
    g_set(g_before);
    g_set = nullptr;
    g_before = nullptr;
}

#else

void ignore_lost_wakeups() {}
void ignore_x_errors_while_closing() {}
void restore_x_errors() {}

#endif

}  // namespace kel::window
