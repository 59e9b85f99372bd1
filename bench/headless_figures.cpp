// Whole reigns played in-process at full speed: a headless player on a
// virtual clock, so the waits cost nothing and only the game's own work
// (pictures read from their files, the screens, the rules) is timed.
#include <unistd.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/text_file.h"
#include "bench.h"
#include "console/console.h"
#include "console/keys.h"
#include "frontends/scripted/headless_player.h"
#include "game/season.h"
#include "phases/phase_trace.h"

namespace kel::bench {

namespace {

// Types digits, Enter, the answers 1 and 0 and spaces, a fraction of a
// second apart on the virtual clock; never Esc, so a reign lasts until the
// people, old age or the hall of fame end it.
const HeadlessPlayer::KeyMix typed_keys{
    {
        {40, "0123456789"},
        {25, {key_enter}},
        {15, "1"},
        {10, "0"},
        {10, " "},
    },
    300000,
};

// Reigns played on `threads` threads at once for about `seconds`, each
// thread in a folder of its own (as games side by side in a server would
// be): the seasons played in all, per second of the whole run.
double parallel_rate(const std::vector<std::unique_ptr<GameFolder>>& folders, int threads,
                     double seconds) {
    std::atomic<long> seasons{0};
    std::atomic<bool> failed{false};
    std::latch start(threads + 1);
    std::vector<std::thread> pool;
    double t0 = 0;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&, i] {
            DataFolderInUse files(folders[static_cast<std::size_t>(i)]->path());
            long mine = 0;
            on_turn_started = [&] { ++mine; };
            start.arrive_and_wait();
            for (std::uint32_t reign = 1000u * static_cast<std::uint32_t>(i) + 1; now_seconds() - t0 < seconds;
                 ++reign) {
                HeadlessPlayer player(reign, typed_keys);
                if (run_program(player, reign).code != 0) failed = true;
            }
            on_turn_started = nullptr;
            seasons += mine;
        });
    t0 = now_seconds();
    start.arrive_and_wait();
    for (auto& t : pool) t.join();
    const double elapsed = now_seconds() - t0;
    if (failed) throw std::runtime_error("a headless reign on a thread did not end cleanly");
    return static_cast<double>(seasons) / elapsed;
}

}  // namespace

Figures headless_figures(const Settings& s) {
    GameFolder folder(s.data_dir);
    // The game reads a data file afresh while it is new (changed in the
    // last second or two); an installed game's files are older than that.
    sleep(2);
    char old_dir[4096];
    if (!getcwd(old_dir, sizeof old_dir) || chdir(folder.path().c_str()) != 0)
        throw std::runtime_error("cannot enter the game folder");
    long seasons = 0;
    on_turn_started = [&] { ++seasons; };
    const double t0 = now_seconds();
    double t = t0;
    for (std::uint32_t reign = 1; t - t0 < s.seconds / 2 || reign < 20; ++reign) {
        HeadlessPlayer player(reign, typed_keys);
        const ProgramEnd end = run_program(player, reign);
        if (end.code != 0) throw std::runtime_error("a headless reign ended with " + std::to_string(end.code));
        t = now_seconds();
    }
    on_turn_started = nullptr;
    if (chdir(old_dir) != 0) throw std::runtime_error("cannot leave the game folder");
    const double rate = static_cast<double>(seasons) / (t - t0);

    // The same on one thread and on 15, each thread with a folder of its
    // own, one after the other in this run: how far the game scales over
    // the cores of a machine that plays many reigns at once.
    constexpr int threads = 15;
    std::vector<std::unique_ptr<GameFolder>> folders;
    for (int i = 0; i < threads; ++i) folders.push_back(std::make_unique<GameFolder>(s.data_dir));
    sleep(2);
    const double one = parallel_rate(folders, 1, s.seconds / 2);
    const double many = parallel_rate(folders, threads, s.seconds / 2);
    const double efficiency = many / (threads * one);
    const std::string pause = "player's pause 0 to " + std::to_string(typed_keys.max_pause_us / 1000) + " ms a key";
    return {
        {"headless_seasons_per_second", rate, "seasons/s", 0, rate >= 10000, ">= 10000 (" + pause + ")"},
        {"parallel_reigns_seasons_per_second_1_thread", one, "seasons/s", 0, std::nullopt, pause},
        {"parallel_reigns_seasons_per_second_15_threads", many, "seasons/s", 0, std::nullopt, "all threads together"},
        {"parallel_reigns_efficiency_15_threads", efficiency, "", 2, efficiency >= 0.7,
         ">= 0.7 (15 threads against 15 x one thread)"},
    };
}

}  // namespace kel::bench
