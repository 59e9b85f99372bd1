// Several whole reigns at once, one per thread, each with its own
// generator and its own folder of data files: each ends exactly as the
// same reign played alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "base/folders.h"
#include "console/console.h"
#include "game/season.h"
#include "harness.h"
#include "model/game_fields.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// The keys of a player who gives the crowd 20 t and sows 10 t every year,
// declines what is offered and passes every notice: after the title and a
// new game, the same few keys again and again, until the reign ends.
std::string reign_keys() {
    std::string keys = " 0";
    for (int i = 0; i < 2000; ++i) keys += "x20\r10\r0x";
    return keys;
}

// How a reign ended, what the screen showed then, the record, and the
// hall of fame it left in its folder.
struct Reign {
    std::string end;
    std::vector<std::uint8_t> page;
    GameState state;
    std::string scores;
    long turns = 0;
};

// Plays the whole program from start-up on its own thread's game, with
// its files in `folder`.
Reign play_reign(std::uint32_t seed, const std::string& folder) {
    ScriptedBackend keys;
    keys.type(reign_keys());
    SeededRandom random(seed);
    DataFolderInUse files(folder);
    Reign r;
    on_turn_started = [&r] { ++r.turns; };
    try {
        const ProgramEnd end = run_program(keys, random);
        r.end = "code " + std::to_string(end.code) + " " + end.report;
    } catch (const ScriptExhausted& e) { r.end = std::string("keys ran out: ") + e.what(); }
    on_turn_started = nullptr;
    r.page.assign(console().page.bytes.begin(), console().page.bytes.end());
    r.state = game;
    r.scores = read_file(folder + "/scores").value_or("(none)");
    return r;
}

// A folder holding a fresh copy of the shipped data files.
std::string data_folder(const std::string& name) {
    fs::create_directory(name);
    for (const auto& entry : fs::directory_iterator(KELVORAN_DATA_DIR))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(name) / entry.path().filename());
    return name;
}

// The game and its screen scratch; the notes for after the game name the
// folder, which differs from run to run.
void expect_same_state(const GameState& a, const GameState& b) {
    EXPECT_EQ(fields_differing(a, b), std::vector<std::string>{});
}

TEST(ParallelReigns, EachEndsAsItWouldAlone) {
    ScratchDir dir;
    // Each thread plays a few reigns one after another, so that the
    // threads' games overlap for most of their time.
    constexpr int threads = 6, reigns_each = 10;
    auto seed_of = [](int t, int k) { return 20261220u + static_cast<std::uint32_t>(t * reigns_each + k) * 7919u; };
    auto folder_of = [](const std::string& run, int t, int k) {
        return data_folder(run + std::to_string(t) + "-" + std::to_string(k));
    };

    // One after another on this thread.
    std::vector<std::vector<Reign>> alone(threads);
    for (int t = 0; t < threads; ++t)
        for (int k = 0; k < reigns_each; ++k) alone[t].push_back(play_reign(seed_of(t, k), folder_of("alone", t, k)));

    // All at once, each on a thread of its own, started together.
    std::vector<std::vector<Reign>> together(threads);
    std::vector<std::vector<std::string>> folders(threads);
    for (int t = 0; t < threads; ++t)
        for (int k = 0; k < reigns_each; ++k) folders[t].push_back(folder_of("together", t, k));
    std::latch start(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int k = 0; k < reigns_each; ++k) together[t].push_back(play_reign(seed_of(t, k), folders[t][k]));
        });
    for (auto& th : pool) th.join();

    for (int t = 0; t < threads; ++t)
        for (int k = 0; k < reigns_each; ++k) {
            SCOPED_TRACE("thread " + std::to_string(t) + ", reign " + std::to_string(k));
            const Reign& a = alone[t][k];
            const Reign& b = together[t][k];
            EXPECT_EQ(b.end, a.end);
            EXPECT_EQ(b.turns, a.turns);
            EXPECT_TRUE(b.page == a.page);
            expect_same_state(b.state, a.state);
            EXPECT_EQ(b.scores, a.scores);
            // A whole reign: it played its years and ended the program itself.
            EXPECT_GT(a.turns, 1);
            EXPECT_EQ(a.end, "code 0 ");
        }
    // The reigns differ from one another, so a mix-up between threads shows.
    for (int t = 1; t < threads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_FALSE(alone[t][0].page == alone[0][0].page &&
                     alone[t][0].state.nb_bottles == alone[0][0].state.nb_bottles);
    }
}

}  // namespace
}  // namespace kel::test
