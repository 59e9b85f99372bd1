// Recordings of reigns: how fast a recording verifies (played back
// headless, every season's check compared) and how large a recording is
// for each season of its reign. Both reported, no goal.
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"
#include "console/keys.h"
#include "frontends/scripted/headless_player.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/replay.h"

namespace kel::bench {

namespace {

// The recordings verified one after the other, round and round, until
// `seconds` have passed (each at least once), or each exactly once when
// `once`: the seasons checked, all told and in the first round.
struct Verified {
    long seasons = 0;
    long first_round = 0;
};

[[gnu::noinline]] Verified verify_recordings(const std::vector<Recording>& recordings, double seconds, bool once) {
    Verified v;
    const double t0 = now_seconds();
    for (std::size_t i = 0; i < recordings.size() || (!once && now_seconds() - t0 < seconds); ++i) {
        const ReplayResult r = replay_recording(recordings[i % recordings.size()]);
        if (r.status != ReplayResult::Status::exact) throw std::runtime_error("a recording did not verify: " + r.divergence);
        if (i < recordings.size()) v.first_round += r.seasons;
        v.seasons += r.seasons;
    }
    return v;
}

}  // namespace

Figures replay_figures(const Settings& s) {
    GameFolder folder(s.data_dir);
    sleep(2);
    char old_dir[4096];
    if (!getcwd(old_dir, sizeof old_dir) || chdir(folder.path().c_str()) != 0)
        throw std::runtime_error("cannot enter the game folder");
    std::vector<Recording> recordings;
    std::size_t bytes = 0;
    const std::uint32_t count = s.reigns > 0 ? static_cast<std::uint32_t>(s.reigns) : 40;
    for (std::uint32_t reign = 1; reign <= count; ++reign) {
        QuickHeadlessPlayer player(reign, headless_keys());
        StringSink sink;
        record_program(player, reign, sink, false);
        bytes += sink.text().size();
        recordings.push_back(parse_recording(sink.text()));
    }
    const double t0 = now_seconds();
    const Verified v = verify_recordings(recordings, s.seconds / 2, s.reigns > 0);
    const double t = now_seconds();
    if (chdir(old_dir) != 0) throw std::runtime_error("cannot leave the game folder");
    const double rate = static_cast<double>(v.seasons) / (t - t0);
    const double per_season = static_cast<double>(bytes) / static_cast<double>(v.first_round);
    return {
        {"replay_verify_seasons_per_second", rate, "seasons/s", 0, std::nullopt, "kelvoran --verify's own work"},
        {"recording_bytes_per_season", per_season, "B", 1, std::nullopt,
         std::to_string(recordings.size()) + " headless reigns, " + std::to_string(v.first_round) + " seasons"},
    };
}

}  // namespace kel::bench
