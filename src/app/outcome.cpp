/*
 * Maps a playback's final status to an exit code and, in a second switch over the same cases, to
 * the text shown afterwards.
 */
#include "app/outcome.h"

namespace kel::app {

int playback_exit_code(const ReplayResult& result) {
    using S = ReplayResult::Status;
    switch (result.status) {
        case S::exact:
        case S::left: return 0;
        case S::cut_short: return exit_cut_short;
        case S::diverged: return exit_failed;
        // Passed through unchanged, say 143 for signal 15: the front ends compare it with 128 +
        // the signal before ending by that signal.
        case S::closed: return result.end.code;
    }
    // Reached only by a status outside the cases above, which then counts as a failure.
    return exit_failed;
}

PlaybackSaid playback_said(const ReplayResult& result) {
    using S = ReplayResult::Status;
    switch (result.status) {
        case S::exact:
        case S::cut_short: return {verify_line(result), false};
        case S::diverged: return {"the playback stops: " + result.divergence, true};
        case S::left:
        case S::closed: return {};
    }
    return {};
}

}  // namespace kel::app
