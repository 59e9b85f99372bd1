// Kelvoran: the program entry. It reads no command line; the data files
// are found in the current directory.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <optional>

#include "base/program.h"
#include "frontends/terminal/terminal_backend.h"
#include "game/season.h"

int main() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("kelvoran: standard input and output must be a terminal\n", stderr);
        return 1;
    }

    kel::ProgramEnd end;
    int end_signal = 0;
    {
        std::optional<kel::TerminalBackend> terminal;
        try {
            terminal.emplace();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kelvoran: %s\n", e.what());
            return 1;
        }
        // Whatever way the game ends, the terminal is given back before
        // anything is printed.
        try {
            end = kel::run_program(*terminal);
        } catch (const std::exception& e) {
            terminal->shutdown();
            std::fprintf(stderr, "kelvoran: internal error: %s\n", e.what());
            return 1;
        } catch (...) {
            terminal->shutdown();
            std::fputs("kelvoran: internal error\n", stderr);
            return 1;
        }
        terminal->shutdown();
        end_signal = terminal->end_signal();
    }
    // A signal ended the game: with the terminal given back, the process
    // ends by that signal, as a shell expects of a killed program.
    if (end_signal != 0 && end.code == 128 + end_signal) {
        std::fflush(stdout);
        kel::TerminalBackend::end_by_signal(end_signal);
    }

    if (!end.report.empty()) {
        std::fputs(end.report.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return end.code;
}
