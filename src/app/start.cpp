#include "app/start.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "base/file_cache.h"
#include "base/platform.h"
#include "base/program.h"
#include "base/escape_controls.h"
#include "game/season.h"
#include "model/random.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/recording_folder.h"
#include "replay/replay.h"
#ifdef KELVORAN_HAVE_TERMINAL
#include "frontends/terminal/terminal_backend.h"
#endif
#ifdef KELVORAN_HAVE_WINDOW
#include "frontends/window/window_backend.h"
#endif

namespace kel::app {

namespace {

// A path as one word of a shell's command line.
std::string shell_word(const std::string& s) {
    if (!s.empty() && s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
                          std::string::npos)
        return s;
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A reign played on the backend, recorded into the game folder's
// replays/ when it may be (a folder that cannot be written is played
// without).
ProgramEnd play_game(Backend& backend, bool record) {
    if (!record) return run_program(backend);
    auto file = new_recording();
    // Said once, after the game: a reign the player expects recorded that
    // was not, or not to its end.
    if (!file) {
        ProgramEnd end = run_program(backend);
        end.notes.lines.push_back(unrecorded_note());
        return end;
    }
    ProgramEnd end = record_program(backend, clock_seed(), *file);
    if (file->cut()) end.notes.lines.push_back(recording_cut_note(*file));
    // A reign in the hall of fame may go to the world's: the command that
    // sends its recording.
    if (end.notes.fame_place >= 1 && !file->cut()) {
        end.notes.lines.push_back(cp866_to_utf8("Отправить правление в мировой зал славы:"_t));
        end.notes.lines.push_back("  kelvoran-hall send " + shell_word(file->path()) + " --to URL");
    }
    return end;
}

// A recording played back on the backend. What the playback has to say is
// kept for after the front end is given back.
ProgramEnd play_back(Backend& backend, const Recording& recording, std::string& said, bool& failed) {
    const ReplayResult r = replay_recording(recording, &backend);
    switch (r.status) {
        case ReplayResult::Status::exact:
        case ReplayResult::Status::cut_short:
            said = verify_line(r);
            return {};
        case ReplayResult::Status::diverged:
            said = "kelvoran: the playback stops: " + r.divergence;
            failed = true;
            break;
        case ReplayResult::Status::left:
            return {};
        case ReplayResult::Status::closed:
            return r.end;
    }
    ProgramEnd stopped;
    stopped.code = 1;
    return stopped;
}

// Plays the game (or the recording) on a backend that is already set up;
// whatever way the game ends, the backend is given back (shutdown) before
// anything is printed: what a playback has to say, the game's end notes
// (where the reign was saved, its place in the hall of fame), then a
// run-time error's report.
template <class B>
int play(B& backend, const StartOptions& options, const Recording* recording) {
    ProgramEnd end;
    std::string said;
    bool failed = false;
    try {
        end = recording ? play_back(backend, *recording, said, failed) : play_game(backend, options.record);
    } catch (const std::exception& e) {
        backend.shutdown();
        std::fprintf(stderr, "kelvoran: internal error: %s\n", escape_controls(e.what()).c_str());
        return 1;
    } catch (...) {
        backend.shutdown();
        std::fputs("kelvoran: internal error\n", stderr);
        return 1;
    }
    backend.shutdown();
    if (!said.empty()) {
        std::fputs(said.c_str(), failed ? stderr : stdout);
        std::fputc('\n', failed ? stderr : stdout);
    }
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

int play_in_terminal(const StartOptions& options, const Recording* recording) {
#ifdef KELVORAN_HAVE_TERMINAL
    if (!platform::standard_streams_are_terminal()) {
        std::fputs("kelvoran: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    std::optional<TerminalBackend> terminal;
    try {
        terminal.emplace();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvoran: %s\n", escape_controls(e.what()).c_str());
        return 1;
    }
    const int code = play(*terminal, options, recording);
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

int play_in_window([[maybe_unused]] const StartOptions& start, [[maybe_unused]] const Recording* recording) {
#ifdef KELVORAN_HAVE_WINDOW
    window::WindowOptions options;
    options.scale = start.window.scale;
    options.stretch = start.window.stretch;
    options.fullscreen = start.window.fullscreen;
    std::optional<window::WindowBackend> w;
    try {
        w.emplace(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvoran: %s\n", escape_controls(e.what()).c_str());
        return 1;
    }
    if (w->scale() != options.scale)
        std::fprintf(stderr, "kelvoran: the window at --scale %d would not fit the display; it opens at scale %d\n",
                     options.scale, w->scale());
    const int code = play(*w, start, recording);
    // A signal sent to the process ended the game: with the window closed,
    // the process ends by it, as in the terminal.
    if (const int end_signal = window::WindowBackend::signal_received(); end_signal != 0 && code == 128 + end_signal) {
        std::fflush(stdout);
        window::WindowBackend::end_by_signal(end_signal);
    }
    return code;
#else
    std::fputs("kelvoran: this build has no window (it was built without SDL2, libsdl2-dev)\n", stderr);
    return 1;
#endif
}

// kelvoran --verify: the recording replayed headless, as fast as it goes;
// one line, and the exit status 0 only when it replays exactly to its end.
int verify(const Recording& recording) {
    const DataFilesHeldForGame held(true);
    const ReplayResult r = replay_recording(recording);
    std::puts(verify_line(r).c_str());
    switch (r.status) {
        case ReplayResult::Status::exact:
            return 0;
        case ReplayResult::Status::cut_short:
            return 3;
        default:
            return 1;
    }
}

}  // namespace

int start_game(const StartOptions& options) {
    // A data folder that is not there would show as the run-time error of
    // the first picture read; the player is told which folder instead.
    if (!options.data_folder.empty()) {
        std::error_code why;
        if (!std::filesystem::is_directory(options.data_folder, why)) {
            std::fprintf(stderr, "kelvoran: --data %s: %s\n", escape_controls(options.data_folder).c_str(),
                         std::filesystem::exists(options.data_folder, why) ? "not a folder" : "no such folder");
            return 2;
        }
    }
    std::optional<Recording> recording;
    if (options.run != Run::game) {
        try {
            recording = read_recording_file(options.recording);
        } catch (const BadRecording& e) {
            std::fprintf(stderr, "kelvoran: %s: %s\n", escape_controls(options.recording).c_str(), e.what());
            return 2;
        }
    }
    // A recording plays in the edition it was recorded in.
    int edition = chosen_edition(options);
    if (recording) {
        edition = edition_of_code(recording->edition);
        if (edition < 0) {
            std::fprintf(stderr, "kelvoran: %s: a recording of the edition \"%s\", which this game does not have\n",
                         escape_controls(options.recording).c_str(), escape_controls(recording->edition).c_str());
            return 2;
        }
    }
    const EditionInUse in_edition(edition, edition_folder(edition, options.data_folder));
    if (options.run == Run::verify) return verify(*recording);
    const Recording* played = recording ? &*recording : nullptr;
    switch (options.front_end) {
        case FrontEnd::window:
            return play_in_window(options, played);
        case FrontEnd::terminal:
            break;
    }
    return play_in_terminal(options, played);
}

}  // namespace kel::app
