// The browser's game put together, apart from the browser itself: the page
// fills the game's folder (/play) with the player's files and packs each
// edition's data (/pack/XX), and web_entry.cpp hands these the browser's
// backend. Built into the app library everywhere, so the tests play it on
// the scripted backend in folders of their own.
#pragma once

#include <string>

#include "console/backend.h"

namespace kel::app {

// Where the browser keeps the game's folder and the other editions' data
// (the Russian edition's stand in the game's folder).
struct BrowserFolders {
    std::string play = "/play";
    std::string pack = "/pack";
};

// How a game or a playback ended, for the page: the exit status (from the
// one outcome table), the end notes (a line each, UTF-8), a run-time
// error's or the playback's report, the saved game's file, the recording
// the reign went into, its place in the hall of fame (0 for none).
struct BrowserEnd {
    int code = 0;
    std::string notes;
    std::string report;
    std::string saved_game;
    std::string recording;
    int fame_place = 0;
};

// The edition of a language code ("ru", "en"; Russian for any other), with
// its data where the browser packs it; the game on this thread shows it
// from its next text and picture.
void use_browser_edition(const std::string& lang, const BrowserFolders& folders = {});

// A game in the edition, recorded into the game folder's replays/.
BrowserEnd play_in_browser(Backend& backend, const std::string& lang, const BrowserFolders& folders = {});
// The recording (a file of the game's folder) played back in its own
// edition.
BrowserEnd replay_in_browser(Backend& backend, const std::string& path, const BrowserFolders& folders = {});

}  // namespace kel::app
