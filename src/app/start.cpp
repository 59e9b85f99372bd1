#include "app/start.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "base/catalogue.h"
#include "base/program.h"
#include "game/season.h"
#ifdef KELVORAN_HAVE_TERMINAL
#include "frontends/terminal/terminal_backend.h"
#endif
#ifdef KELVORAN_HAVE_WINDOW
#include "frontends/window/window_backend.h"
#endif

namespace kel::app {

namespace {

// Plays the game on a backend that is already set up; whatever way the
// game ends, the backend is given back (shutdown) before anything is
// printed: the game's end notes (where the reign was saved, its place in
// the hall of fame), then a run-time error's report.
template <class B>
int play(B& backend) {
    ProgramEnd end;
    try {
        end = run_program(backend);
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
    for (const std::string& line : end.notes.lines) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    if (!end.report.empty()) {
        std::fputs(end.report.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return end.code;
}

int play_in_terminal() {
#ifdef KELVORAN_HAVE_TERMINAL
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("kelvoran: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    std::optional<TerminalBackend> terminal;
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
        TerminalBackend::end_by_signal(end_signal);
    }
    return code;
#else
    std::fputs("kelvoran: this build has no terminal front end (it was built without ncursesw, libncurses-dev);"
               " play with --window\n",
               stderr);
    return 1;
#endif
}

int play_in_window([[maybe_unused]] const WindowSettings& settings) {
#ifdef KELVORAN_HAVE_WINDOW
    window::WindowOptions options;
    options.scale = settings.scale;
    options.stretch = settings.stretch;
    options.fullscreen = settings.fullscreen;
    std::optional<window::WindowBackend> w;
    try {
        w.emplace(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvoran: %s\n", e.what());
        return 1;
    }
    if (w->scale() != options.scale)
        std::fprintf(stderr, "kelvoran: the window at --scale %d would not fit the display; it opens at scale %d\n",
                     options.scale, w->scale());
    return play(*w);
#else
    std::fputs("kelvoran: this build has no window (it was built without SDL2, libsdl2-dev)\n", stderr);
    return 1;
#endif
}

}  // namespace

int start_game(const StartOptions& options) {
    const int edition = chosen_edition(options);
    const EditionInUse in_edition(edition, edition_folder(edition, options.data_folder));
    switch (options.front_end) {
        case FrontEnd::window:
            return play_in_window(options.window);
        case FrontEnd::terminal:
            break;
    }
    return play_in_terminal();
}

}  // namespace kel::app
