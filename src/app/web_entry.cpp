// The browser's entry points, where the browser's game is put together. The
// page (web/page.js) fills the game's folder /play with the data files and
// the player's own from the browser's storage (web/storage.js), and calls
// kel_play for each game on the browser's backend; a game ends with its
// exit code; its end notes (where the reign was saved, its place in the
// hall of fame) and the report of a run-time error are kept for the page
// to show, and the saved game's file for it to offer. The storage asks the
// game's own rules about the files it keeps: how two tabs' halls of fame
// come together, which uploaded saved games the game could load.
#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "base/platform.h"
#include "frontends/web/web_backend.h"
#include "game/kept_files.h"
#include "game/season.h"
#include "model/random.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/recording_folder.h"
#include "replay/replay.h"

namespace {

std::string g_report;
std::string g_notes;
std::string g_saved_game;
std::string g_recording;  // the file the last game was recorded into
std::string g_answer;  // the last answer handed to the page as bytes (kel_answer)

std::string bytes_of(const char* p, int size) { return std::string(p, static_cast<std::size_t>(size)); }

int answer(std::optional<std::string> bytes) {
    g_answer = bytes.value_or("");
    return static_cast<int>(g_answer.size());
}

// The edition of a language code, with its data where the site packs it
// (the Russian edition's, as always, copied into the game's folder).
void use_edition_of(const char* lang) {
    const int edition = std::max(kel::edition_of_code(lang ? lang : ""), 0);
    kel::use_edition(edition, edition == 0 ? "" : "/pack/" + std::string(kel::edition_code(edition)));
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int kel_play(const char* lang) {
    g_report.clear();
    g_notes.clear();
    g_saved_game.clear();
    g_recording.clear();
    // The browser has no user's umask, and Emscripten's stands at 0777: the
    // files the game makes would be readable by no one, the page could
    // neither offer them for download nor the game load them. The usual
    // mask of a desktop gives them rw-r--r--.
    kel::platform::set_file_mask(022);
    if (kel::platform::change_folder("/play") != 0) {
        g_report = "the game folder /play is missing";
        return 1;
    }
    const kel::EditionInUse edition(0, "");
    use_edition_of(lang);
    kel::web::WebBackend backend;
    try {
        // Recorded into /play/replays as the reign goes (the page keeps
        // the recordings in the browser's storage).
        auto file = kel::new_recording();
        if (file) g_recording = file->path();
        const kel::ProgramEnd end =
            file ? kel::record_program(backend, kel::clock_seed(), *file) : kel::run_program(backend);
        backend.flush();
        g_report = end.report;
        for (const std::string& line : end.notes.lines) g_notes += line + "\n";
        g_saved_game = end.notes.saved_game;
        return end.code;
    } catch (const std::exception& e) {
        g_report = std::string("internal error: ") + e.what();
    } catch (...) {
        g_report = "internal error";
    }
    return 1;
}

// A recording played back on the browser's backend, in its own edition:
// 0 when it played as recorded (or the player left it), 1 when the game
// left the recorded path, 2 when the file is no recording, 3 when it stops
// before the reign's end. What it has to say is the end report.
EMSCRIPTEN_KEEPALIVE int kel_replay(const char* path) {
    g_report.clear();
    g_notes.clear();
    g_saved_game.clear();
    g_recording.clear();
    kel::platform::set_file_mask(022);
    if (kel::platform::change_folder("/play") != 0) {
        g_report = "the game folder /play is missing";
        return 1;
    }
    kel::Recording recording;
    try {
        recording = kel::read_recording_file(path);
    } catch (const kel::BadRecording& e) {
        g_report = std::string("not a recording: ") + e.what();
        return 2;
    }
    const kel::EditionInUse edition(0, "");
    use_edition_of(recording.edition.c_str());
    kel::web::WebBackend backend;
    try {
        const kel::ReplayResult r = kel::replay_recording(recording, &backend);
        backend.flush();
        using S = kel::ReplayResult::Status;
        if (r.status == S::left) return 0;
        g_report = r.status == S::diverged ? "the playback stops: " + r.divergence : kel::verify_line(r);
        return r.status == S::diverged ? 1 : r.status == S::cut_short ? 3 : r.status == S::closed ? r.end.code : 0;
    } catch (const std::exception& e) {
        g_report = std::string("internal error: ") + e.what();
    } catch (...) {
        g_report = "internal error";
    }
    return 1;
}

// The file the last game was recorded into ("" for none).
EMSCRIPTEN_KEEPALIVE const char* kel_end_recording() { return g_recording.c_str(); }

// The switch on the page: the game goes on in the other edition, from the
// next text and picture it draws.
EMSCRIPTEN_KEEPALIVE void kel_set_edition(const char* lang) { use_edition_of(lang); }

EMSCRIPTEN_KEEPALIVE const char* kel_end_report() { return g_report.c_str(); }
// The end notes, a line each (UTF-8), and the saved game's file ("" for none).
EMSCRIPTEN_KEEPALIVE const char* kel_end_notes() { return g_notes.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* kel_end_saved_game() { return g_saved_game.c_str(); }

// The page hands files over as (pointer, size); an answer in bytes is
// kept here, its size returned.
EMSCRIPTEN_KEEPALIVE const char* kel_answer() { return g_answer.data(); }

// The hall of fame to store when the stored one is no longer the one this
// tab changed from: the rulers this tab added (in `after`, not in `before`)
// placed into the stored list. 0 when a list is not one the game reads.
EMSCRIPTEN_KEEPALIVE int kel_merge_scores(const char* stored, int stored_size, const char* before, int before_size,
                                          const char* after, int after_size) {
    return answer(kel::merged_scores_file(bytes_of(stored, stored_size), bytes_of(before, before_size),
                                          bytes_of(after, after_size)));
}

// The file an uploaded saved game is kept as (from its UTF-8 name), 0 when
// the load field could never open it.
EMSCRIPTEN_KEEPALIVE int kel_upload_file_name(const char* name, int size) {
    return answer(kel::kept_save_file_name(bytes_of(name, size)));
}

// Whether the bytes load as a saved game.
EMSCRIPTEN_KEEPALIVE int kel_is_saved_game(const char* bytes, int size) {
    return kel::reads_as_saved_game(bytes_of(bytes, size)) ? 1 : 0;
}

// The code page 866 byte of a typed character, -1 when it has none (Ё and
// ё come as Е and е).
EMSCRIPTEN_KEEPALIVE int kel_cp866_of(int code_point) {
    return code_point < 0 ? -1 : kel::cp866_of_typed(static_cast<char32_t>(code_point));
}

}  // extern "C"

int main() { return 0; }
