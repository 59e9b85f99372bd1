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
#include "economy/neighbours.h"
#include "economy/status.h"
#include "frontends/scripted/headless_player.h"
#include "game/season.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "replay/counting_random.h"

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
                QuickHeadlessPlayer player(reign, headless_keys());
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

// Reigns from `first` on, in the current folder, until `seconds` have
// passed (at least `at_least` reigns), or exactly `count` reigns when count
// is not 0: the seasons they played and the wall time they took.
struct Played {
    long seasons = 0;
    double elapsed = 0;
    double cpu = 0;  // of this thread
};

// The processor time of this thread so far, in seconds: on a machine busy
// with other work, the time a season takes while it runs, not while it
// waits for a core.
double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

[[gnu::noinline]] Played play_headless_reigns(std::uint32_t first, int count, double seconds, int at_least) {
    // One folder for every reign of the thread: on the player's virtual
    // clock the data files are looked at once, by the first reign, and
    // held for the others.
    Played p;
    on_turn_started = [&] { ++p.seasons; };
    const double cpu0 = thread_cpu_seconds();
    const double t0 = now_seconds();
    double t = t0;
    for (std::uint32_t reign = first;
         count > 0 ? reign < first + static_cast<std::uint32_t>(count)
                   : t - t0 < seconds || reign < first + static_cast<std::uint32_t>(at_least);
         ++reign) {
        QuickHeadlessPlayer player(reign, headless_keys());
        const ProgramEnd end = run_program(player, reign);
        if (end.code != 0) throw std::runtime_error("a headless reign ended with " + std::to_string(end.code));
        t = now_seconds();
    }
    on_turn_started = nullptr;
    p.elapsed = t - t0;
    p.cpu = thread_cpu_seconds() - cpu0;
    return p;
}

// The draws a season of the headless reigns makes, on average: reigns
// 1..count played again with their draws counted.
double draws_per_season(int count) {
    long seasons = 0;
    std::uint64_t draws = 0;
    on_turn_started = [&] { ++seasons; };
    for (std::uint32_t reign = 1; reign <= static_cast<std::uint32_t>(count); ++reign) {
        CountingRandom counted(reign);
        QuickHeadlessPlayer player(reign, headless_keys());
        run_program(player, counted);
        draws += counted.draws();
    }
    on_turn_started = nullptr;
    return seasons ? static_cast<double>(draws) / static_cast<double>(seasons) : 0;
}

// The floor under a headless season: its arithmetic and its draws alone,
// with no screen, no keys and no files. Each season moves the stocks by
// the rules' own formulas (the attitudes' drift, the neighbours' year and
// the status in winter, feeding, sowing, the harvest, births and deaths)
// and makes as many draws of the game's generator, through the game's own
// random_below, as a played season makes on average. A crowd that dies
// out or outgrows its land starts again, as a new reign would.
// Returns the processor time it took.
[[gnu::noinline]] double floor_seasons(long seasons, double draws) {
    CountingRandom pc(1);
    RandomInUse in_use(pc);
    const GameState start;
    game = start;
    double owed = 0;
    std::int64_t sink = 0;
    const double t0 = thread_cpu_seconds();
    for (long i = 0; i < seasons; ++i) {
        const auto made_before = pc.draws();
        game.season = game.season % 4 + 1;
        if (game.season == 1) ++game.year;
        game.relations = add_saturating(game.relations, random_below(5) - 2);
        game.punk_mood = add_saturating(game.punk_mood, random_below(3) - 1);
        clamp_attitude(game.punk_mood);
        clamp_attitude(game.relations);
        switch (game.season) {
            case 1:
                update_neighbours();
                game.food_given = game.people;
                if (game.food_given > game.weed) game.food_given = game.weed;
                game.weed -= game.food_given;
                update_status();
                break;
            case 2: {
                const Quantity free_land = game.land - game.people;
                game.sown = free_land < game.weed ? free_land : game.weed;
                if (game.sown < 0) game.sown = 0;
                game.weed -= game.sown;
                game.sown -= random_below(game.sown / 10 + 1);
                break;
            }
            case 3:
                game.land_price = random_below(20) + 10;
                game.people -= random_below(game.people / 20 + 1);
                break;
            default: {
                if (game.sown < 0) game.sown = 0;
                const std::int32_t k = random_below(4) + 4;
                game.sown = k * game.sown + random_below(game.sown);
                game.weed += game.sown;
                game.people += random_below(game.people / 8) + 1;
                if (game.food_given * 3 < game.people * 2) game.people -= random_below(game.people / 4) + 1;
                break;
            }
        }
        owed += draws - static_cast<double>(pc.draws() - made_before);
        for (; owed >= 1; owed -= 1) sink += random_below(100);
        if (game.people < 1 || game.people > 100000 || game.year > 40) game = start;
    }
    const double elapsed = thread_cpu_seconds() - t0;
    game = start;
    if (sink < 0) throw std::logic_error("a draw below 0");
    return elapsed;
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
    const double cpu0 = process_cpu_seconds();
    const Played played = play_headless_reigns(1, s.reigns, s.seconds / 2, 20);
    const double cpu_rate = static_cast<double>(played.seasons) / (process_cpu_seconds() - cpu0);
    const double rate = static_cast<double>(played.seasons) / played.elapsed;
    const double draws = draws_per_season(20);
    if (chdir(old_dir) != 0) throw std::runtime_error("cannot leave the game folder");
    // The floor, timed in this run over as many seasons as were played
    // (at least a million, so that its time is well above the clock's).
    const long floor_count = s.reigns > 0 ? played.seasons : std::max(played.seasons, 1'000'000L);
    const double floor_ns = floor_seasons(floor_count, draws) * 1e9 / static_cast<double>(floor_count);
    const double season_ns = played.cpu * 1e9 / static_cast<double>(played.seasons);
    const double ratio = season_ns / floor_ns;
    const std::string pause =
        "player's pause 0 to " + std::to_string(headless_keys().max_pause_us / 1000) + " ms a key";
    Figures figures{
        {"headless_seasons_per_second", rate, "seasons/s", 0, rate >= 300000, ">= 300000 (" + pause + ")"},
        {"headless_seasons_per_cpu_second", cpu_rate, "seasons/s", 0, std::nullopt,
         "the same per second of processor time"},
        {"headless_season_ns", season_ns, "ns", 0, std::nullopt, "a season played, on average (processor time)"},
        {"headless_floor_season_ns", floor_ns, "ns", 1, std::nullopt,
         "its arithmetic and its " + std::to_string(static_cast<int>(draws + 0.5)) + " draws alone"},
        {"headless_floor_ratio", ratio, "", 1, ratio <= 20, "<= 20 (a season against its floor, this run)"},
    };
    if (s.reigns > 0) return figures;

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
    figures.insert(figures.end(), {
                                      {"parallel_reigns_seasons_per_second_1_thread", one.per_second, "seasons/s", 0,
                                       std::nullopt, pause},
                                      {"parallel_reigns_seasons_per_second_15_threads", many.per_second, "seasons/s", 0,
                                       std::nullopt, "all threads together"},
                                      {"parallel_reigns_efficiency_15_threads", efficiency, "", 2, efficiency >= 0.7,
                                       ">= 0.7 (15 threads against 15 x one thread)"},
                                      {"parallel_reigns_cpu_efficiency_15_threads", cpu_efficiency, "", 2, std::nullopt,
                                       "seasons per processor second on 15 threads against one"},
                                  });
    return figures;
}

}  // namespace kel::bench
