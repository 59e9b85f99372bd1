// The browser's entry points, where the browser's game is put together. The
// page (web/page.js) mounts the player's storage at /play, fills it with the
// data files, and calls kel_play for each game on the browser's backend; a
// game ends with its exit code; its end notes (where the reign was saved,
// its place in the hall of fame) and the report of a run-time error are
// kept for the page to show, and the saved game's file for it to offer.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <string>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "game/season.h"
#include "frontends/web/web_backend.h"

namespace {

std::string g_report;
std::string g_notes;
std::string g_saved_game;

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
    // The browser has no user's umask, and Emscripten's stands at 0777: the
    // files the game makes would be readable by no one, the page could
    // neither offer them for download nor the game load them. The usual
    // mask of a desktop gives them rw-r--r--.
    umask(022);
    if (chdir("/play") != 0) {
        g_report = "the game folder /play is missing";
        return 1;
    }
    const kel::EditionInUse edition(0, "");
    use_edition_of(lang);
    kel::web::WebBackend backend;
    try {
        const kel::ProgramEnd end = kel::run_program(backend);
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

// The switch on the page: the game goes on in the other edition, from the
// next text and picture it draws.
EMSCRIPTEN_KEEPALIVE void kel_set_edition(const char* lang) { use_edition_of(lang); }

EMSCRIPTEN_KEEPALIVE const char* kel_end_report() { return g_report.c_str(); }
// The end notes, a line each (UTF-8), and the saved game's file ("" for none).
EMSCRIPTEN_KEEPALIVE const char* kel_end_notes() { return g_notes.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* kel_end_saved_game() { return g_saved_game.c_str(); }

// The code page 866 byte of a typed character, -1 when it has none.
EMSCRIPTEN_KEEPALIVE int kel_cp866_of(int code_point) {
    return code_point < 0 ? -1 : kel::cp866_from_unicode(static_cast<char32_t>(code_point));
}

}  // extern "C"

int main() { return 0; }
