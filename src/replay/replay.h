// Playing a recording again (recording.h). The game runs as it did, with
// the same seed; every look at the keyboard, key, file read and write is
// answered from the recording, nothing is written, and each season's check
// is compared. Where the game leaves the recorded path (another answer
// asked for than the one recorded, another state or number of draws at a
// season, a data file that is not the one recorded) the playback stops and
// says where, instead of going on with another game.
//
// Headless (no viewer) it runs as fast as the machine allows. With a viewer
// (the terminal, the window) it shows the game at the recorded pace, and the
// viewer's keys steer it: Space pauses and goes on, S plays one season and
// pauses, F goes 4 and 16 times faster and back, Esc or Q leaves.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/program.h"
#include "console/backend.h"
#include "replay/recording.h"

namespace kel {

struct ReplayResult {
    enum class Status {
        exact,      // played to the recorded end, every check the same
        cut_short,  // the same as far as the recording goes (a killed game)
        diverged,   // left the recorded path: see divergence
        left,       // the viewer left the playback
        closed,     // the viewer's side went (end.code is 128 + the signal)
    };
    Status status = Status::exact;
    std::string divergence;  // where and how, e.g. "year 3, summer: ..."
    ProgramEnd end;          // how the game played again ended (exact)
    // The reign as played again.
    ReignEnd reign = ReignEnd::none;  // as the game reported it
    // In words: the reign's end (reign_end_name), or closed by signal N, or
    // error N when the program ended before the reign did.
    std::string ending;
    int year = 0;
    int season = 0;
    std::int64_t people = 0;
    bool hall_reached = false;
    int hall_place = 0;  // 1..10, 11 when the ruler did not enter it
    long seasons = 0;    // season checks passed
    // The ruler's line as the game wrote it into the hall of fame (code
    // page 866 bytes; the status is "(" + title + ")"), when it entered.
    std::string hall_name;
    std::string hall_status;
    bool timed_out = false;  // diverged because the deadline passed first
};

// Without a viewer the playback may be given a deadline: past it, it stops
// as diverged, timed_out set (a server bounds the time of each request).
ReplayResult replay_recording(const Recording& recording, Backend* viewer = nullptr,
                              std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// The one line of kelvoran --verify: the ending, year, people and the hall
// of fame, or the divergence.
std::string verify_line(const ReplayResult& result);

// The line a playback shows outside the page (Backend::show_status), in the
// edition's words: paused or playing, the speed, the season once one has
// begun (winter 1 to autumn 4), and the keys; short enough for a row of 80.
std::string playback_status(bool paused, int speed, bool in_season, int year, int season);

}  // namespace kel
