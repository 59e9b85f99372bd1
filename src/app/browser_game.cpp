#include "app/browser_game.h"

#include <algorithm>
#include <exception>

#include "app/outcome.h"
#include "base/catalogue.h"
#include "base/platform.h"
#include "game/season.h"
#include "model/random.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/recording_folder.h"
#include "replay/replay.h"

namespace kel::app {

namespace {

// The game's folder, with the mask a desktop gives the files it makes.
// The browser has no user's umask, and Emscripten's stands at 0777: the
// files the game makes would be readable by no one, the page could neither
// offer them for download nor the game load them; the usual mask gives
// them rw-r--r--.
bool enter_game_folder(const BrowserFolders& folders, BrowserEnd& end) {
    platform::set_file_mask(022);
    if (platform::change_folder(folders.play) == 0) return true;
    end.code = exit_failed;
    end.report = "the game folder " + folders.play + " is missing";
    return false;
}

}  // namespace

void use_browser_edition(const std::string& lang, const BrowserFolders& folders) {
    const int edition = std::max(edition_of_code(lang), 0);
    use_edition(edition, edition == 0 ? "" : folders.pack + "/" + std::string(edition_code(edition)));
}

BrowserEnd play_in_browser(Backend& backend, const std::string& lang, const BrowserFolders& folders) {
    BrowserEnd result;
    if (!enter_game_folder(folders, result)) return result;
    const EditionInUse edition(0, "");
    use_browser_edition(lang, folders);
    try {
        // Recorded into replays/ as the reign goes (the page keeps the
        // recordings in the browser's storage).
        auto file = new_recording();
        if (file) result.recording = file->path();
        const ProgramEnd end = file ? record_program(backend, clock_seed(), *file) : run_program(backend);
        result.code = end.code;
        result.report = end.report;
        for (const std::string& line : end.notes.lines) result.notes += line + "\n";
        result.saved_game = end.notes.saved_game;
        result.fame_place = end.notes.fame_place;
    } catch (const std::exception& e) {
        result.code = exit_failed;
        result.report = std::string("internal error: ") + e.what();
    } catch (...) {
        result.code = exit_failed;
        result.report = "internal error";
    }
    return result;
}

BrowserEnd replay_in_browser(Backend& backend, const std::string& path, const BrowserFolders& folders) {
    BrowserEnd result;
    if (!enter_game_folder(folders, result)) return result;
    Recording recording;
    try {
        recording = read_recording_file(path);
    } catch (const BadRecording& e) {
        result.code = exit_refused;
        result.report = std::string("not a recording: ") + e.what();
        return result;
    }
    const EditionInUse edition(0, "");
    use_browser_edition(recording.edition, folders);
    try {
        const ReplayResult r = replay_recording(recording, &backend);
        result.code = playback_exit_code(r);
        result.report = playback_said(r).line;
    } catch (const std::exception& e) {
        result.code = exit_failed;
        result.report = std::string("internal error: ") + e.what();
    } catch (...) {
        result.code = exit_failed;
        result.report = "internal error";
    }
    return result;
}

}  // namespace kel::app
