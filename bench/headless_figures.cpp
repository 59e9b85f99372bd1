// Whole reigns played in-process at full speed: a headless player on a
// virtual clock, so the waits cost nothing and only the game's own work
// (pictures read from their files, the screens, the rules) is timed.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/folders.h"
#include "bench.h"
#include "console/console.h"
#include "console/keys.h"
#include "frontends/scripted/headless_player.h"
#include "game/season.h"
#include "phases/phase_trace.h"

namespace kel::bench {

const HeadlessPlayer::KeyMix& headless_keys() {
    // Digits, Enter, the answers 1 and 0 and spaces, a fraction of a second
    // apart on the virtual clock; never Esc, so a reign lasts until the
    // people, old age or the hall of fame end it.
    static const HeadlessPlayer::KeyMix keys{
        {
            {40, "0123456789"},
            {25, {key_enter}},
            {15, "1"},
            {10, "0"},
            {10, " "},
        },
        300000,
    };
    return keys;
}

namespace {

// The processor time of the whole process so far, in seconds.
double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct ParallelRun {
    double per_second;      // seasons per wall second, all threads together
    double per_cpu_second;  // seasons per second of processor time
};

// Reigns played on `threads` threads at once for about `seconds`, each
// thread in a folder of its own (as games side by side in a server would
// be): the seasons played in all, per second of the whole run and per
// second of processor time it took.
ParallelRun parallel_rate(const std::vector<std::unique_ptr<GameFolder>>& folders, int threads, double seconds) {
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
            // At least one reign each, however short the time asked.
            const std::uint32_t first = 1000u * static_cast<std::uint32_t>(i) + 1;
            for (std::uint32_t reign = first; reign == first || now_seconds() - t0 < seconds; ++reign) {
                HeadlessPlayer player(reign, headless_keys());
                if (run_program(player, reign).code != 0) failed = true;
            }
            on_turn_started = nullptr;
            seasons += mine;
        });
    const double cpu0 = process_cpu_seconds();
    t0 = now_seconds();
    start.arrive_and_wait();
    for (auto& t : pool) t.join();
    const double elapsed = now_seconds() - t0;
    const double cpu = process_cpu_seconds() - cpu0;
    if (failed) throw std::runtime_error("a headless reign on a thread did not end cleanly");
    return {static_cast<double>(seasons) / elapsed, static_cast<double>(seasons) / cpu};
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
    const double cpu0 = process_cpu_seconds();
    const double t0 = now_seconds();
    double t = t0;
    for (std::uint32_t reign = 1; t - t0 < s.seconds / 2 || reign < 20; ++reign) {
        HeadlessPlayer player(reign, headless_keys());
        const ProgramEnd end = run_program(player, reign);
        if (end.code != 0) throw std::runtime_error("a headless reign ended with " + std::to_string(end.code));
        t = now_seconds();
    }
    on_turn_started = nullptr;
    if (chdir(old_dir) != 0) throw std::runtime_error("cannot leave the game folder");
    const double rate = static_cast<double>(seasons) / (t - t0);
    const double cpu_rate = static_cast<double>(seasons) / (process_cpu_seconds() - cpu0);

    // The same on one thread and on 15, each thread with a folder of its
    // own, one after the other in this run: how far the game scales over
    // the cores of a machine that plays many reigns at once.
    constexpr int threads = 15;
    std::vector<std::unique_ptr<GameFolder>> folders;
    for (int i = 0; i < threads; ++i) folders.push_back(std::make_unique<GameFolder>(s.data_dir));
    sleep(2);
    const ParallelRun one = parallel_rate(folders, 1, s.seconds / 2);
    const ParallelRun many = parallel_rate(folders, threads, s.seconds / 2);
    const double efficiency = many.per_second / (threads * one.per_second);
    // On a machine busy with other work the threads wait for a core, which
    // the wall-clock figure counts against the game; the processor time
    // each season took is what the game's own sharing costs.
    const double cpu_efficiency = many.per_cpu_second / one.per_cpu_second;
    const std::string pause =
        "player's pause 0 to " + std::to_string(headless_keys().max_pause_us / 1000) + " ms a key";
    return {
        {"headless_seasons_per_second", rate, "seasons/s", 0, rate >= 100000, ">= 100000 (" + pause + ")"},
        {"headless_seasons_per_cpu_second", cpu_rate, "seasons/s", 0, std::nullopt,
         "the same per second of processor time"},
        {"parallel_reigns_seasons_per_second_1_thread", one.per_second, "seasons/s", 0, std::nullopt, pause},
        {"parallel_reigns_seasons_per_second_15_threads", many.per_second, "seasons/s", 0, std::nullopt,
         "all threads together"},
        {"parallel_reigns_efficiency_15_threads", efficiency, "", 2, efficiency >= 0.7,
         ">= 0.7 (15 threads against 15 x one thread)"},
        {"parallel_reigns_cpu_efficiency_15_threads", cpu_efficiency, "", 2, std::nullopt,
         "seasons per processor second on 15 threads against one"},
    };
}

}  // namespace kel::bench
