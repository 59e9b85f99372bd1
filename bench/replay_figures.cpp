// Recordings of reigns: how fast a recording verifies (played back
// headless, every season's check compared) and how large a recording is
// for each season of its reign. Both reported, no goal.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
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
    // A playback's clock is virtual: the data files are held for all the
    // reigns played back here, in the one folder.
    Verified v;
    const double t0 = now_seconds();
    for (std::size_t i = 0; i < recordings.size() || (!once && now_seconds() - t0 < seconds); ++i) {
        const ReplayResult r = replay_recording(recordings[i % recordings.size()]);
        if (r.status != ReplayResult::Status::exact)
            throw std::runtime_error("a recording did not verify: " + r.divergence);
        if (i < recordings.size()) v.first_round += r.seasons;
        v.seasons += r.seasons;
    }
    return v;
}

// A recording of 8 MB, as large as the reader takes, of the entries that
// are densest in memory: the most keys a recording may hold, then the
// contents of files read, up to the limit. The reader takes it whole
// before the playback finds that it is no reign.
std::string densest_recording() {
    std::string text = header_text(5);
    std::size_t entries = 0;
    while (entries + 1000 <= recording_event_limit - 1000) {
        text += "in";
        for (int i = 0; i < 1000; ++i) text += " k1";
        text += "\n";
        entries += 1000;
    }
    const std::string content(60000, 'x');
    while (text.size() + content.size() + 32 <= recording_size_limit) text += "read s 0 =" + content + "\n";
    return text;
}

// kelvoran --verify run on the file, in the current folder: the most
// memory it held (kB) and its exit status.
std::pair<double, int> verify_peak_rss_kb(const Settings& s, const std::string& file) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --peak-rss-of '" + s.binary + "' --verify '" + file + "'";
    FILE* out = popen(command.c_str(), "r");
    if (!out) throw std::runtime_error("cannot start kelvoran --verify");
    long kb = -1;
    int status = -1;
    const int read = std::fscanf(out, "%ld %d", &kb, &status);
    pclose(out);
    if (read != 2 || kb < 0) throw std::runtime_error("the peak memory of kelvoran --verify cannot be read");
    return {static_cast<double>(kb), status};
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
    // The peak memory of kelvoran --verify on the densest 8 MB recording:
    // a refusal or a divergence, never a crash.
    const std::string dense = densest_recording();
    {
        std::FILE* f = std::fopen("dense.rec", "wb");
        if (!f || std::fwrite(dense.data(), 1, dense.size(), f) != dense.size() || std::fclose(f) != 0)
            throw std::runtime_error("cannot write the 8 MB recording");
    }
    const auto [peak_kb, verify_status] = verify_peak_rss_kb(s, folder.path() + "/dense.rec");
    if (verify_status > 3)
        throw std::runtime_error("kelvoran --verify of an 8 MB recording ended with " + std::to_string(verify_status));
    const double file_kb = static_cast<double>(dense.size()) / 1024;
    const double peak_goal_kb = 2 * file_kb + 8192;

    const double t0 = now_seconds();
    const Verified v = verify_recordings(recordings, s.seconds / 2, s.reigns > 0);
    const double t = now_seconds();
    if (chdir(old_dir) != 0) throw std::runtime_error("cannot leave the game folder");
    const double rate = static_cast<double>(v.seasons) / (t - t0);
    const double per_season = static_cast<double>(bytes) / static_cast<double>(v.first_round);
    return {
        {"replay_verify_seasons_per_second", rate, "seasons/s", 0, std::nullopt, "kelvoran --verify's own work"},
        {"replay_verify_peak_rss_kb", peak_kb, "kB", 0, peak_kb < peak_goal_kb,
         "< " + std::to_string(static_cast<long>(peak_goal_kb)) + " (twice the " +
             std::to_string(static_cast<long>(file_kb)) + " kB recording + 8 MB)",
         true},
        {"recording_bytes_per_season", per_season, "B", 1, std::nullopt,
         std::to_string(recordings.size()) + " headless reigns, " + std::to_string(v.first_round) + " seasons"},
    };
}

}  // namespace kel::bench
