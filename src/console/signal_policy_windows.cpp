// The one signal policy on Windows, where the console's control events
// stand for the signals: Ctrl-C is SIGINT, Ctrl-Break SIGQUIT (the PC's
// other break key, as Ctrl-\ in a terminal), the console window closed is
// SIGHUP (the player's side gone, as a closed terminal or window), logging
// off and shutting down are SIGTERM. The numbers are the POSIX ones, so a
// recording's end says the same on both systems. An event ends the game at
// its next wait; the event's handler (a thread of the system's) waits for
// the game to give the console back, and when it does not within a second
// gives it back itself and ends the process. A fault (an unhandled
// exception) gives the console back before Windows reports it.
#include <windows.h>

#include <atomic>

#include "console/signal_policy.h"

namespace kel {

namespace {

constexpr int sig_hup = signal_hangup;
constexpr int sig_int = signal_interrupt;
constexpr int sig_quit = signal_quit;
constexpr int sig_ill = 4;
constexpr int sig_abrt = 6;
constexpr int sig_fpe = 8;
constexpr int sig_segv = 11;
constexpr int sig_term = signal_terminate;

constexpr DWORD end_grace_ms = 1000;

std::atomic<int> g_end_signal{0};
SignalHooks g_hooks;
// Set once the policy is taken down: the game has given the console back.
HANDLE g_given_back = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER g_old_filter = nullptr;

int signal_of_event(DWORD type) {
    switch (type) {
        case CTRL_C_EVENT: return sig_int;
        case CTRL_BREAK_EVENT: return sig_quit;
        case CTRL_CLOSE_EVENT: return sig_hup;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: return sig_term;
        default: return 0;
    }
}

BOOL WINAPI on_console_event(DWORD type) {
    const int signo = signal_of_event(type);
    if (signo == 0) return FALSE;
    int none = 0;
    g_end_signal.compare_exchange_strong(none, signo);
    if (g_hooks.wake) g_hooks.wake('S');
    if (WaitForSingleObject(g_given_back, end_grace_ms) != WAIT_OBJECT_0) {
        // The game has not come to a wait: it ends from here.
        if (g_hooks.give_back_now) g_hooks.give_back_now();
        ExitProcess(static_cast<UINT>(128 + g_end_signal.load()));
    }
    // Handled: after a closed window Windows ends the process now, the
    // console given back and the game's files written.
    return TRUE;
}

LONG WINAPI on_fault(EXCEPTION_POINTERS*) {
    if (g_hooks.give_back_now) g_hooks.give_back_now();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

SignalHandling signal_handling(int signo) {
    switch (signo) {
        case sig_hup:
        case sig_int:
        case sig_quit:
        case sig_term: return SignalHandling::ends_at_next_wait;
        case sig_ill:
        case sig_abrt:
        case sig_fpe:
        case sig_segv: return SignalHandling::ends_at_once;
        default: return SignalHandling::left_alone;
    }
}

SignalPolicyInPlace::SignalPolicyInPlace(const SignalHooks& hooks) {
    g_hooks = hooks;
    g_end_signal = 0;
    // Made once and never closed: a handler still running may wait on it.
    if (!g_given_back) g_given_back = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(g_given_back);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    g_old_filter = SetUnhandledExceptionFilter(on_fault);
}

SignalPolicyInPlace::~SignalPolicyInPlace() {
    SetConsoleCtrlHandler(on_console_event, FALSE);
    SetUnhandledExceptionFilter(g_old_filter);
    g_hooks = {};
    SetEvent(g_given_back);
}

int SignalPolicyInPlace::end_signal() { return g_end_signal; }

void SignalPolicyInPlace::clear() { g_end_signal = 0; }

void end_by_signal(int signo) { ExitProcess(static_cast<UINT>(128 + signo)); }

}  // namespace kel
