#include "app/start.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "app/outcome.h"
#include "base/catalogue.h"
#include "base/cp866.h"
#include "base/escape_controls.h"
#include "base/file_cache.h"
#include "base/folders.h"
#include "base/platform.h"
#include "base/program.h"
#include "game/season.h"
#include "model/random.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/recording_folder.h"
#include "replay/replay.h"
#include "screens/end_notes.h"
#ifdef KELVORAN_HAVE_TERMINAL
#include "frontends/terminal/terminal_backend.h"
#endif
#ifdef KELVORAN_HAVE_WINDOW
#include "frontends/window/window_backend.h"
#endif

namespace kel::app {

namespace {

// A reign played on the backend, recorded into the game folder's
// replays/ when it may be (a folder that cannot be written is played
// without).
ProgramEnd play_game(Backend& backend, const StartOptions& options) {
    if (!options.record) return run_program(backend);
    auto file = new_recording();
    // Said once, after the game: a reign the player expects recorded that
    // was not, or not to its end; else where it was recorded and how to
    // watch it.
    if (!file) {
        ProgramEnd end = run_program(backend);
        note_unrecorded(end.notes, data_path(recordings_folder));
        return end;
    }
    ProgramEnd end = record_program(backend, clock_seed(), *file);
    if (file->cut()) note_recording_cut(end.notes, file->path());
    const std::string recorded = full_path(file->path());
    note_recording(end.notes, recorded, watch_command(options, recorded));
    // A reign in the hall of fame may go to the world's: the command that
    // sends its recording.
    if (end.notes.fame_place >= 1 && !file->cut())
        note_world_hall(end.notes, "kelvoran-hall send " + shell_word(recorded) + " --to URL");
    return end;
}

// A recording played back on the backend. What the playback has to say is
// kept for after the front end is given back; its exit status is the
// outcome table's.
ProgramEnd play_back(Backend& backend, const Recording& recording, std::string& said, bool& failed) {
    const ReplayResult r = replay_recording(recording, &backend);
    const PlaybackSaid playback = playback_said(r);
    said = playback.failure ? "kelvoran: " + playback.line : playback.line;
    failed = playback.failure;
    ProgramEnd end = r.status == ReplayResult::Status::closed ? r.end : ProgramEnd{};
    end.code = playback_exit_code(r);
    return end;
}

// Plays the game (or the recording) on a backend that is already set up;
// whatever way the game ends, the backend is given back (shutdown) before
// anything is printed: what a playback has to say, the game's end notes
// (where the reign was saved, its place in the hall of fame), then a
// run-time error's report.
// The end notes are UTF-8; a front end may show the shell's terminal another
// character set (the terminal in a KOI8-R locale).
template <class B>
std::string for_the_shell(const B&, const std::string& utf8) {
    return utf8;
}
#ifdef KELVORAN_HAVE_TERMINAL
std::string for_the_shell(const TerminalBackend&, const std::string& utf8) { return TerminalBackend::shell_text(utf8); }
#endif

template <class B>
int play(B& backend, const StartOptions& options, const Recording* recording) {
    ProgramEnd end;
    std::string said;
    bool failed = false;
    try {
        end = recording ? play_back(backend, *recording, said, failed) : play_game(backend, options);
    } catch (const std::exception& e) {
        backend.shutdown();
        std::fprintf(stderr, "kelvoran: internal error: %s\n", escape_controls(e.what()).c_str());
        return exit_failed;
    } catch (...) {
        backend.shutdown();
        std::fputs("kelvoran: internal error\n", stderr);
        return exit_failed;
    }
    backend.shutdown();
    if (!said.empty()) {
        std::fputs(said.c_str(), failed ? stderr : stdout);
        std::fputc('\n', failed ? stderr : stdout);
    }
    for (const std::string& line : end.notes.lines) {
        std::fputs(for_the_shell(backend, line).c_str(), stdout);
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
        return exit_failed;
    }
    std::optional<TerminalBackend> terminal;
    try {
        terminal.emplace();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvoran: %s\n", escape_controls(e.what()).c_str());
        return exit_failed;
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
    std::fputs(
        "kelvoran: this build has no terminal front end (it was built without ncursesw, libncurses-dev);"
        " play with --window\n",
        stderr);
    return exit_failed;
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
        return exit_failed;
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
    return exit_failed;
#endif
}

// kelvoran --verify: the recording replayed headless, as fast as it goes;
// one line, and the exit status 0 only when it replays exactly to its end.
int verify(const Recording& recording) {
    const DataFilesHeldForGame held(true);
    const ReplayResult r = replay_recording(recording);
    std::puts(verify_line(r).c_str());
    return playback_exit_code(r);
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
            return exit_refused;
        }
    }
    std::optional<Recording> recording;
    if (options.run != Run::game) {
        try {
            recording = read_recording_file(options.recording);
        } catch (const BadRecording& e) {
            std::fprintf(stderr, "kelvoran: %s: %s\n", escape_controls(options.recording).c_str(), e.what());
            return exit_refused;
        }
    }
    // A recording plays in the edition it was recorded in.
    int edition = chosen_edition(options);
    if (recording) {
        edition = edition_of_code(recording->edition);
        if (edition < 0) {
            std::fprintf(stderr, "kelvoran: %s: a recording of the edition \"%s\", which this game does not have\n",
                         escape_controls(options.recording).c_str(), escape_controls(recording->edition).c_str());
            return exit_refused;
        }
    }
    const EditionInUse in_edition(edition, edition_folder(edition, options.data_folder));
    if (options.run == Run::verify) return verify(*recording);
    const Recording* played = recording ? &*recording : nullptr;
    switch (options.front_end) {
        case FrontEnd::window: return play_in_window(options, played);
        case FrontEnd::terminal: break;
    }
    return play_in_terminal(options, played);
}

}  // namespace kel::app
