// kelvoran-bench: what a player feels of the game's speed, measured on
// this machine. Each figure is printed as "name: value unit" with its goal
// beside it. Times and throughputs depend on how busy the machine is, so
// they are reported against their goals but never fail the run; only the
// deterministic figures (bytes sent, frames per pass, peak memory) do: the
// program exits 1 when one of those misses its goal.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontends/scripted/headless_player.h"

namespace kel::bench {

struct Settings {
    std::string binary;    // the game binary, for the runs of the real program
    std::string data_dir;  // the shipped data files
    double seconds = 2.0;  // how long each idle figure is watched
    // When not 0: the headless and replay groups play exactly this many
    // reigns on one thread, untimed, so that a profiler (callgrind) counts
    // the same work on every run.
    int reigns = 0;
};

// A figure and, when it has one, its goal.
struct Figure {
    std::string name;
    double value = 0;
    std::string unit;
    int decimals = 1;
    std::optional<bool> met;  // empty: shown for comparison, no goal of its own
    std::string goal;         // how the goal reads, e.g. "< 0.5 % of a core", or what it compares with
    bool gated = false;       // a deterministic figure: a missed goal fails the run
};

using Figures = std::vector<Figure>;

// A scratch directory holding a copy of the shipped data files; removed
// when it goes.
class GameFolder {
public:
    explicit GameFolder(const std::string& data_dir);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;
    const std::string& path() const { return path_; }
    // A saved game of the winter of year 2, which opens with the New Year.
    void write_new_year_save(const std::string& name) const;
    // A hall of fame that a new game's 20 people enter (the shipped one asks
    // for a good reign), so a short reign ends at the name field.
    void write_easy_scores() const;

private:
    std::string path_;
};

double now_seconds();
// Runs the command (a path and its arguments, null-ended) and prints "KB
// STATUS": the most memory it held and how it ended.
int print_peak_rss_of(char** command);

Figures snow_figures(const Settings& s);
Figures binary_figures(const Settings& s);
Figures headless_figures(const Settings& s);
Figures replay_figures(const Settings& s);

// The keys the headless player types in the headless and the replay
// figures, so that both play the same kind of reign.
const HeadlessPlayer::KeyMix& headless_keys();
// Only in a build with the VGA screen (KELVORAN_BENCH_RENDER).
Figures render_figures(const Settings& s);

}  // namespace kel::bench
