// The exit status of every way a run of the program comes out, in one
// table for the desktop start-up (the terminal, the window, --verify) and
// the browser's entry, so a script, a shell or the page reads the same
// number for the same outcome everywhere.
#pragma once

#include "base/program.h"
#include "replay/replay.h"

namespace kel::app {

// A game ends with its own code (0 for every orderly end, a run-time
// error's number, 128 + the signal that cut it off); these are the rest.
constexpr int exit_failed = 1;     // the front end could not start, an internal error, a playback that diverged
constexpr int exit_refused = 2;    // a command line, a data folder or a recording that is refused
constexpr int exit_cut_short = 3;  // a recording that stops before the reign's end, played back or verified

// The exit status of a recording played back on a front end (--replay, the
// browser's playback) or verified (--verify): 0 when it replays exactly to
// its end or the viewer left it, exit_cut_short, exit_failed for a
// divergence, and 128 + the signal when the viewer's side went.
int playback_exit_code(const ReplayResult& result);

// What a playback says once it is over ("" for nothing: the viewer left or
// went): the verification's line, or where it left the recorded path; and
// whether that is a failure (said on the standard error).
struct PlaybackSaid {
    std::string line;
    bool failure = false;
};
PlaybackSaid playback_said(const ReplayResult& result);

}  // namespace kel::app
