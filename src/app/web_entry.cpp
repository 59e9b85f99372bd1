// The browser's entry points: what the page calls. The page (web/page.js)
// fills the game's folder /play with the data files and the player's own
// from the browser's storage (web/storage.js), and calls kel_play for each
// game; the game is put together on the browser's backend by the app
// library (app/browser_game.h), and ends with its exit code; its end notes
// (where the reign was saved, its place in the hall of fame) and the report
// of a run-time error are kept for the page to show, and the saved game's
// file for it to offer. The storage asks the
// game's own rules about the files it keeps: how two tabs' halls of fame
// come together, which uploaded saved games the game could load.
#include <emscripten.h>

#include <optional>
#include <string>

#include "app/browser_game.h"
#include "base/cp866.h"
#include "frontends/web/web_backend.h"
#include "game/kept_files.h"
#include "replay/recording.h"

namespace {

std::string g_answer;        // the last answer handed to the page as bytes (kel_answer)
kel::app::BrowserEnd g_end;  // how the last game or playback ended

std::string bytes_of(const char* p, int size) { return std::string(p, static_cast<std::size_t>(size)); }

int answer(std::optional<std::string> bytes) {
    g_answer = bytes.value_or("");
    return static_cast<int>(g_answer.size());
}

}  // namespace

extern "C" {

// A game in the edition of the language code, on the browser's backend;
// its exit status, from the one outcome table (app/outcome.h).
EMSCRIPTEN_KEEPALIVE int kel_play(const char* lang) {
    g_end = {};
    kel::web::WebBackend backend;
    g_end = kel::app::play_in_browser(backend, lang ? lang : "");
    backend.flush();
    return g_end.code;
}

// A recording played back on the browser's backend, in its own edition:
// its exit status, as a playback's on the desktop (app/outcome.h). What it
// has to say is the end report.
EMSCRIPTEN_KEEPALIVE int kel_replay(const char* path) {
    g_end = {};
    kel::web::WebBackend backend;
    g_end = kel::app::replay_in_browser(backend, path ? path : "");
    backend.flush();
    return g_end.code;
}

// The largest recording the game reads (the page looks at an uploaded
// file's size before it reads it).
EMSCRIPTEN_KEEPALIVE int kel_recording_size_limit() { return static_cast<int>(kel::recording_size_limit); }

// The file the last game was recorded into ("" for none).
EMSCRIPTEN_KEEPALIVE const char* kel_end_recording() { return g_end.recording.c_str(); }

// The switch on the page: the game goes on in the other edition, from the
// next text and picture it draws.
EMSCRIPTEN_KEEPALIVE void kel_set_edition(const char* lang) { kel::app::use_browser_edition(lang ? lang : ""); }

EMSCRIPTEN_KEEPALIVE const char* kel_end_report() { return g_end.report.c_str(); }
// The end notes, a line each (UTF-8), and the saved game's file ("" for none).
EMSCRIPTEN_KEEPALIVE const char* kel_end_notes() { return g_end.notes.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* kel_end_saved_game() { return g_end.saved_game.c_str(); }
// The place the last game's reign took in the hall of fame, 0 for none.
EMSCRIPTEN_KEEPALIVE int kel_end_fame_place() { return g_end.fame_place; }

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
