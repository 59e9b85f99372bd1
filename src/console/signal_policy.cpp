#include "console/signal_policy.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace kel {

namespace {

volatile sig_atomic_t g_end_signal = 0;
// The caller ignored SIGALRM: one from outside changes nothing, only the
// game's own alarm counts.
volatile sig_atomic_t g_alarm_from_outside_ignored = 0;
SignalHooks g_hooks;

// How long an ending signal may wait for the game's next wait before the
// screen is given back from the handler and the process ends.
constexpr unsigned end_grace_seconds = 1;

constexpr int signal_slots = 65;
struct sigaction g_old_actions[signal_slots];
bool g_installed[signal_slots];

[[noreturn]] void end_now(int signo) {
    if (g_hooks.give_back_now) g_hooks.give_back_now();
    end_by_signal(signo);
}

void on_signal(int signo) {
    const int saved = errno;
    char mark = 'S';
    if (signal_handling(signo) == SignalHandling::front_end_own) {
        mark = g_hooks.own_mark ? g_hooks.own_mark(signo) : 'S';
    } else if (signo == SIGALRM && g_end_signal != 0) {
        // The game has not come to a wait since the ending signal (it is
        // stuck in a call that does not return): it ends from here.
        end_now(g_end_signal);
    } else if (signo == SIGALRM && g_alarm_from_outside_ignored) {
        errno = saved;
        return;
    } else if (g_end_signal == 0) {
        g_end_signal = signo;
        alarm(end_grace_seconds);
    }
    if (g_hooks.wake) g_hooks.wake(mark);
    errno = saved;
}

// A fault of the program itself: it cannot go on to the next wait.
void on_fault(int signo) { end_now(signo); }

}  // namespace

SignalHandling signal_handling(int signo) {
    switch (signo) {
        case SIGWINCH:
        case SIGTSTP: return SignalHandling::front_end_own;
        case SIGXFSZ: return SignalHandling::ignored;
        case SIGSEGV:
        case SIGBUS:
        case SIGFPE:
        case SIGILL:
        case SIGABRT:
        case SIGTRAP:
        case SIGSYS: return SignalHandling::ends_at_once;
        case SIGINT:
        case SIGTERM:
        case SIGHUP:
        case SIGQUIT:
        case SIGUSR1:
        case SIGUSR2:
        case SIGALRM:
        case SIGPIPE:
        case SIGXCPU:
        case SIGVTALRM:
        case SIGPROF:
        case SIGIO:
#ifdef SIGPWR
        case SIGPWR:
#endif
#ifdef SIGSTKFLT
        case SIGSTKFLT:
#endif
            return SignalHandling::ends_at_next_wait;
        default:
            if (signo >= SIGRTMIN && signo <= SIGRTMAX) return SignalHandling::ends_at_next_wait;
            return SignalHandling::left_alone;
    }
}

SignalPolicyInPlace::SignalPolicyInPlace(const SignalHooks& hooks) {
    g_hooks = hooks;
    g_end_signal = 0;
    g_alarm_from_outside_ignored = 0;
    for (int signo = 1; signo < signal_slots && signo < NSIG; ++signo) {
        const SignalHandling how = signal_handling(signo);
        if (how == SignalHandling::left_alone) continue;
        if (how == SignalHandling::front_end_own && !hooks.own_mark) continue;
        if (sigaction(signo, nullptr, &g_old_actions[signo]) != 0) continue;
        // A signal the caller chose to ignore (nohup) stays ignored; the
        // game's own alarm still needs its handler.
        if (g_old_actions[signo].sa_handler == SIG_IGN && signo != SIGWINCH) {
            if (signo != SIGALRM) continue;
            g_alarm_from_outside_ignored = 1;
        }
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        if (how == SignalHandling::ignored) {
            sa.sa_handler = SIG_IGN;
        } else if (how == SignalHandling::ends_at_once) {
            sa.sa_handler = on_fault;
            sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        } else {
            sa.sa_handler = on_signal;
            sa.sa_flags = SA_RESTART;
        }
        if (sigaction(signo, &sa, nullptr) == 0) g_installed[signo] = true;
    }
}

SignalPolicyInPlace::~SignalPolicyInPlace() {
    alarm(0);
    for (int signo = 1; signo < signal_slots; ++signo)
        if (g_installed[signo]) {
            sigaction(signo, &g_old_actions[signo], nullptr);
            g_installed[signo] = false;
        }
    g_hooks = {};
}

int SignalPolicyInPlace::end_signal() { return g_end_signal; }

void SignalPolicyInPlace::clear() { g_end_signal = 0; }

void end_by_signal(int signo) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signo, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signo);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signo);
    _exit(128 + signo);
}

}  // namespace kel
