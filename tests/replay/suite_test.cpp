// The recordings of the regression suite (tests/recorded_reigns, replayed one by
// one by `kelvoran --verify` in ctest) together reach every phase of the
// turn, every ending, a save, a load and the hall of fame: a suite made
// again after a change of the rules must still reach them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "harness.h"
#include "phases/phase_trace.h"
#include "random_reigns.h"
#include "replay/recording.h"
#include "replay/replay.h"

namespace kel::test {
namespace {

TEST(ReplaySuite, ReachesEveryPhaseAndEnding) {
    ScratchDir dir;
    copy_shipped_data();
    std::set<std::string> phases, endings;
    int loads = 0, hall_entries = 0, recordings = 0;
    on_phase_run = [&](std::string_view phase) { phases.emplace(phase); };
    for (const auto& entry : std::filesystem::directory_iterator(KELVORAN_REPLAYS_DIR)) {
        if (entry.path().extension() != ".rec") continue;
        ++recordings;
        const Recording rec = read_recording_file(entry.path().string());
        const ReplayResult r = replay_recording(rec);
        ASSERT_EQ(r.status, ReplayResult::Status::exact) << entry.path() << ": " << r.divergence;
        endings.insert(r.ending);
        if (r.hall_reached && r.hall_place <= 10) ++hall_entries;
        for (const auto& e : rec.events)
            if (e.kind == RecordedEvent::Kind::own_read && e.error == 0 && e.name.ends_with(".sav")) ++loads;
    }
    on_phase_run = nullptr;
    EXPECT_GE(recordings, 5);
    for (const auto p : every_phase) EXPECT_TRUE(phases.count(std::string(p))) << "no recording runs " << p;
    for (const char* e : {"overthrow", "retirement", "death", "saved", "quit"})
        EXPECT_TRUE(endings.count(e)) << "no recording ends so: " << e;
    EXPECT_GT(loads, 0) << "no recording loads a saved game";
    EXPECT_GT(hall_entries, 0) << "no ruler enters the hall of fame";
}

}  // namespace
}  // namespace kel::test
