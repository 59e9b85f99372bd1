// Makes the recordings of the regression suite (tests/recorded_reigns/*.rec): reigns
// of the headless player, each the first of a fixed series of seeds that
// reaches what the recording is for (an ending, the hall of fame, a save, a
// load), and as many more as it takes for the suite to run every phase of
// the turn. Run it again when a change of the rules is meant to change the
// reigns (tools/record-replays); the seeds it chose are in the files.
//
//   kelvoran-make-recordings DATA_DIR OUT_DIR
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/file_tap.h"
#include "base/folders.h"
#include "frontends/scripted/headless_player.h"
#include "model/game_state.h"
#include "phases/phase_trace.h"
#include "random_reigns.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/replay.h"
#include "screens/saved_game_file.h"

namespace fs = std::filesystem;

namespace kel {
namespace {

// Types the keys given first, then hands over to the random player.
class PrefixedPlayer final : public Backend {
public:
    PrefixedPlayer(std::string prefix, std::uint32_t seed)
        : prefix_(std::move(prefix)), random_(seed, test::random_keys) {}
    void present(const TextPage& page, const Cursor& cursor) override { random_.present(page, cursor); }
    KeyPoll key_waiting() override {
        if (next_ < prefix_.size()) return {true};
        return random_.key_waiting();
    }
    KeyResult read_key() override {
        if (next_ < prefix_.size()) return {static_cast<std::uint8_t>(prefix_[next_++])};
        return random_.read_key();
    }
    WaitResult sleep_micro(std::uint32_t us) override { return random_.sleep_micro(us); }

private:
    std::string prefix_;
    std::size_t next_ = 0;
    HeadlessPlayer random_;
};

struct Reign {
    std::string text;
    ReplayResult result;
    std::set<std::string> phases;
};

struct Scenario {
    const char* file;
    const char* what;
    bool load;  // loads the saved game below at the start
    GameState save;
    std::function<bool(const Reign&)> goal;
};

GameState late_reign(std::uint8_t year) {
    GameState s;
    s.year = year;
    s.people = 400;
    s.weed = 4000;
    s.land = 900;
    s.bottles = 40;
    s.relations = 70;
    return s;
}

Reign play(const Scenario& s, std::uint32_t n) {
    if (s.load) write_text_file("suite.sav", saved_game_lines(s.save));
    Reign r;
    on_phase_run = [&](std::string_view phase) { r.phases.emplace(phase); };
    PrefixedPlayer player(s.load ? " 1suite\r" : "", n * 7919u + 1u);
    StringSink sink;
    try {
        record_program(player, n + 1u, sink, false);
    } catch (const std::exception&) {
        r.result.status = ReplayResult::Status::diverged;  // stuck: no use
    }
    on_phase_run = nullptr;
    r.text = sink.text();
    if (r.result.status != ReplayResult::Status::diverged) r.result = replay_recording(parse_recording(r.text));
    return r;
}

bool ended(const Reign& r, const char* ending) {
    return r.result.status == ReplayResult::Status::exact && r.result.ending == ending;
}

}  // namespace
}  // namespace kel

int main(int argc, char** argv) {
    using namespace kel;
    if (argc != 3) {
        std::fputs("usage: kelvoran-make-recordings DATA_DIR OUT_DIR\n", stderr);
        return 2;
    }
    const fs::path out = fs::absolute(argv[2]);
    const fs::path scratch = fs::temp_directory_path() / ("kelvoran-recordings-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    for (const auto& e : fs::directory_iterator(argv[1]))
        if (e.is_regular_file()) fs::copy_file(e.path(), scratch / e.path().filename());
    const DataFolderInUse folder(scratch.string());
    const std::string shipped_scores = *read_file_bytes("scores");

    const std::vector<Scenario> scenarios = {
        {"overthrow.rec",
         "a new reign ending in an overthrow",
         false,
         {},
         [](const Reign& r) { return ended(r, "overthrow") && r.result.year > 3; }},
        {"retirement.rec", "a late reign loaded, ending in retirement", true, late_reign(41),
         [](const Reign& r) { return ended(r, "retirement"); }},
        {"death.rec", "a late reign loaded, ending in death, entering the hall of fame", true, late_reign(46),
         [](const Reign& r) { return ended(r, "death") && r.result.hall_place <= 10; }},
        {"saved.rec",
         "a reign ended by saving the game",
         false,
         {},
         [](const Reign& r) { return ended(r, "saved") && r.result.year > 1; }},
        {"quit.rec", "a reign loaded and quit from the winter menu into the hall of fame", true, late_reign(5),
         [](const Reign& r) { return ended(r, "quit") && r.result.hall_place <= 10; }},
    };
    std::set<std::string> covered;
    std::uint32_t next_seed = 0;
    auto keep = [&](const char* file, const char* what, const Reign& r, std::uint32_t n) {
        covered.insert(r.phases.begin(), r.phases.end());
        if (FILE* f = std::fopen((out / file).c_str(), "wb")) {
            std::fwrite(r.text.data(), 1, r.text.size(), f);
            std::fclose(f);
        } else {
            std::fprintf(stderr, "cannot write %s\n", (out / file).c_str());
            std::exit(1);
        }
        std::printf("%-16s reign %5u: %s; %s (%zu bytes)\n", file, n, what, verify_line(r.result).c_str(),
                    r.text.size());
    };
    for (const auto& s : scenarios) {
        bool found = false;
        for (std::uint32_t n = next_seed; n < next_seed + 20000 && !found; ++n) {
            if (FILE* f = std::fopen(data_path("scores").c_str(), "wb")) {
                std::fwrite(shipped_scores.data(), 1, shipped_scores.size(), f);
                std::fclose(f);
            }
            const Reign r = play(s, n);
            if (!s.goal(r)) continue;
            keep(s.file, s.what, r, n);
            found = true;
        }
        if (!found) {
            std::fprintf(stderr, "no reign reached: %s\n", s.what);
            return 1;
        }
    }
    // Long reigns until every phase has run in one recording or another.
    // New reigns, and reigns loaded at war, with every hire and too little
    // vodka to keep the protection on.
    GameState hired = late_reign(3);
    hired.has_protection = 1;
    hired.has_rat_squad = 1;
    hired.has_agri_minister = 1;
    hired.bottles = 2;
    hired.at_war = 1;
    // And reigns loaded late, next to hostile neighbours who outnumber them.
    GameState hostile = late_reign(17);
    hostile.relations = 5;
    hostile.people = 100;
    hostile.land = 300;
    hostile.nb_people = 3000;
    hostile.nb_land = 6000;
    // And reigns loaded late, next to hostile neighbours they outnumber.
    GameState outnumbered = late_reign(15);
    outnumbered.relations = 20;
    outnumbered.people = 1000;
    outnumbered.land = 2000;
    outnumbered.weed = 9000;
    outnumbered.nb_people = 100;
    outnumbered.nb_land = 200;
    // Each kind names its recordings (phases_<kind>.rec, a second one of a
    // kind phases_<kind>_2.rec).
    const Scenario kinds[] = {
        {"new_reign", "a new reign", false, {}, nullptr},
        {"at_war_with_every_hire", "a reign loaded at war with every hire", true, hired, nullptr},
        {"beside_hostile_neighbours", "a reign loaded next to hostile neighbours", true, hostile, nullptr},
        {"outnumbering_neighbours", "a reign loaded next to hostile neighbours it outnumbers", true, outnumbered,
         nullptr}};
    std::set<std::string> named;
    for (int k = 1; k <= 6; ++k) {
        std::vector<std::string> missing;
        for (auto p : test::every_phase)
            if (!covered.count(std::string(p))) missing.emplace_back(p);
        if (missing.empty()) break;
        Reign best;
        const Scenario* best_kind = &kinds[0];
        std::uint32_t best_n = 0;
        std::size_t best_count = 0;
        for (std::uint32_t n = 0; n < 3000; ++n) {
            Reign r = play(kinds[n % 4], 100000 + n);
            if (r.result.status != ReplayResult::Status::exact) continue;
            std::size_t count = 0;
            for (const auto& m : missing) count += r.phases.count(m);
            if (count > best_count) {
                best_count = count;
                best = std::move(r);
                best_kind = &kinds[n % 4];
                best_n = 100000 + n;
                if (count == missing.size()) break;
            }
        }
        if (best_count == 0) break;
        std::string file = std::string("phases_") + best_kind->file;
        for (int again = 2; named.count(file); ++again)
            file = std::string("phases_") + best_kind->file + "_" + std::to_string(again);
        named.insert(file);
        file += ".rec";
        keep(file.c_str(), (std::string(best_kind->what) + ", for the phases not run yet").c_str(), best, best_n);
    }
    // A player's first reign (no hall of fame yet), a new game that enters
    // the hall of fame under a name: what a world hall of fame takes.
    {
        const Scenario first{
            "first_reign_in_the_hall.rec", "a player's first reign, new, into the hall of fame", false, {}, nullptr};
        bool found = false;
        for (std::uint32_t n = 0; n < 20000 && !found; ++n) {
            fs::remove(data_path("scores"));
            const Reign r = play(first, n);
            if (r.result.status != ReplayResult::Status::exact || r.result.hall_place > 10 || r.result.year < 3 ||
                r.result.hall_name.find_first_not_of(' ') == std::string::npos)
                continue;
            keep(first.file, first.what, r, n);
            found = true;
        }
        if (!found) {
            std::fprintf(stderr, "no reign reached: a player's first reign into the hall of fame\n");
            return 1;
        }
    }
    fs::remove_all(scratch);
    for (auto p : test::every_phase)
        if (!covered.count(std::string(p))) {
            std::fprintf(stderr, "no recording runs %s\n", std::string(p).c_str());
            return 1;
        }
    return 0;
}
