// What the game does with a signal, the same whatever it is played on (the
// terminal, the window, the Windows console's events mapped onto these).
// A signal whose default action would end the process ends the game in
// order instead: at its next wait the front end reports it, the game
// unwinds (a recording gets its end line), the screen is given back, and
// then the process ends by that signal, as a shell expects of a killed
// program. A fault of the program itself (a bad access, an abort) cannot go
// on to a wait: the screen is given back from the handler and the process
// ends at once. SIGXFSZ is ignored: a write past the file size limit then
// fails like any other, and the game says so. SIGWINCH and SIGTSTP belong
// to a front end that answers them (the terminal); elsewhere they keep
// their default actions, as do the signals that end nothing (SIGCHLD,
// SIGCONT, ...). A signal the caller ignored (nohup) stays ignored.
#pragma once

namespace kel {

enum class SignalHandling {
    left_alone,         // its default action, which ends nothing
    ends_at_next_wait,  // the game's next wait reports it
    ends_at_once,       // a fault: the screen given back, the process ended
    ignored,
    front_end_own,  // the front end's to answer, when it answers it
};

SignalHandling signal_handling(int signo);

// How a front end takes part. Each is called from a signal handler, so it
// may do only what is safe there.
struct SignalHooks {
    // Wakes the front end's wait (the terminal writes a byte to its pipe);
    // mark is 'S' for an ending signal, or what own_mark gave.
    void (*wake)(char mark) = nullptr;
    // Gives the screen back at once (the terminal's modes); the process is
    // then ended by the signal.
    void (*give_back_now)() = nullptr;
    // The mark a front end's own signal wakes it with; nullptr for a front
    // end that answers none (they keep their default actions).
    char (*own_mark)(int signo) = nullptr;
};

// While it lives, the signals are handled by the policy with the front
// end's hooks; the handlers found before come back after. One at a time.
class SignalPolicyInPlace {
public:
    explicit SignalPolicyInPlace(const SignalHooks& hooks);
    ~SignalPolicyInPlace();
    SignalPolicyInPlace(const SignalPolicyInPlace&) = delete;
    SignalPolicyInPlace& operator=(const SignalPolicyInPlace&) = delete;

    // The first signal that ends the game, 0 while none came.
    static int end_signal();
    // Forgets it (a front end set up anew).
    static void clear();
};

// Ends the process by the signal with its default action, once the screen
// has been given back. Safe in a signal handler.
[[noreturn]] void end_by_signal(int signo);

}  // namespace kel
