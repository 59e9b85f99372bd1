// Kelvoran: the program entry. The data files are found in the current
// directory. With no arguments the game plays in the terminal; --window
// opens a window of its own showing the VGA text screen.
//   kelvoran [--window [--scale N] [--stretch] [--fullscreen]]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "base/program.h"
#include "frontends/terminal/terminal_backend.h"
#include "game/season.h"
#ifdef KELVORAN_HAVE_WINDOW
#include "frontends/window/window_backend.h"
#endif

namespace {

int usage() {
    std::fputs("usage: kelvoran [--window [--scale N] [--stretch] [--fullscreen]]\n", stderr);
    return 2;
}

// Plays the game on a backend that is already set up; whatever way the
// game ends, the backend is given back (shutdown) before anything is
// printed.
template <class B>
int play(B& backend) {
    kel::ProgramEnd end;
    try {
        end = kel::run_program(backend);
    } catch (const std::exception& e) {
        backend.shutdown();
        std::fprintf(stderr, "kelvoran: internal error: %s\n", e.what());
        return 1;
    } catch (...) {
        backend.shutdown();
        std::fputs("kelvoran: internal error\n", stderr);
        return 1;
    }
    backend.shutdown();
    if (!end.report.empty()) {
        std::fputs(end.report.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return end.code;
}

int play_in_terminal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("kelvoran: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    std::optional<kel::TerminalBackend> terminal;
    try {
        terminal.emplace();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvoran: %s\n", e.what());
        return 1;
    }
    const int code = play(*terminal);
    // A signal ended the game: with the terminal given back, the process
    // ends by that signal, as a shell expects of a killed program.
    const int end_signal = terminal->end_signal();
    if (end_signal != 0 && code == 128 + end_signal) {
        std::fflush(stdout);
        kel::TerminalBackend::end_by_signal(end_signal);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    bool window = false;
#ifdef KELVORAN_HAVE_WINDOW
    kel::window::WindowOptions options;
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--window") {
            window = true;
#ifdef KELVORAN_HAVE_WINDOW
        } else if (a == "--scale" && i + 1 < argc) {
            options.scale = std::atoi(argv[++i]);
            if (options.scale < 1 || options.scale > 16) return usage();
        } else if (a == "--stretch") {
            options.stretch = true;
        } else if (a == "--fullscreen") {
            options.fullscreen = true;
#endif
        } else {
            return usage();
        }
    }
    if (!window) return play_in_terminal();
#ifdef KELVORAN_HAVE_WINDOW
    std::optional<kel::window::WindowBackend> w;
    try {
        w.emplace(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvoran: %s\n", e.what());
        return 1;
    }
    return play(*w);
#else
    std::fputs("kelvoran: this build has no window (it was built without SDL2, libsdl2-dev)\n", stderr);
    return 1;
#endif
}
