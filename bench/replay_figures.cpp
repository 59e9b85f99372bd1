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

Figures replay_figures(const Settings& s) {
    GameFolder folder(s.data_dir);
    sleep(2);
    char old_dir[4096];
    if (!getcwd(old_dir, sizeof old_dir) || chdir(folder.path().c_str()) != 0)
        throw std::runtime_error("cannot enter the game folder");
    std::vector<Recording> recordings;
    std::size_t bytes = 0;
    long seasons = 0;
    for (std::uint32_t reign = 1; reign <= 40; ++reign) {
        HeadlessPlayer player(reign, headless_keys());
        StringSink sink;
        record_program(player, reign, sink, false);
        bytes += sink.text().size();
        recordings.push_back(parse_recording(sink.text()));
    }
    long verified = 0;
    const double t0 = now_seconds();
    double t = t0;
    for (std::size_t i = 0; t - t0 < s.seconds / 2 || i < recordings.size(); ++i) {
        const ReplayResult r = replay_recording(recordings[i % recordings.size()]);
        if (r.status != ReplayResult::Status::exact)
            throw std::runtime_error("a recording did not verify: " + r.divergence);
        if (i < recordings.size()) seasons += r.seasons;
        verified += r.seasons;
        t = now_seconds();
    }
    if (chdir(old_dir) != 0) throw std::runtime_error("cannot leave the game folder");
    const double rate = static_cast<double>(verified) / (t - t0);
    const double per_season = static_cast<double>(bytes) / static_cast<double>(seasons);
    return {
        {"replay_verify_seasons_per_second", rate, "seasons/s", 0, std::nullopt, "kelvoran --verify's own work"},
        {"recording_bytes_per_season", per_season, "B", 1, std::nullopt,
         std::to_string(recordings.size()) + " headless reigns, " + std::to_string(seasons) + " seasons"},
    };
}

}  // namespace kel::bench
