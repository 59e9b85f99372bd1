// Long random reigns: a player who presses keys at random plays whole
// games in-process, from new games and from saved games of every kind.
// Nothing may crash, hang or end with an error, the attitudes must stand
// within 0..100 at the start of every turn, and across the reigns every
// phase of the turn must have run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "base/file_tap.h"
#include "base/text_file.h"
#include "console/console.h"
#include "console/keys.h"
#include "frontends/scripted/headless_player.h"
#include "game/season.h"
#include "harness.h"
#include "model/game_fields.h"
#include "phases/phase_trace.h"
#include "random_reigns.h"
#include "screens/saved_game_file.h"

namespace kel::test {
namespace {

TEST(Soak, ThousandRandomReigns) {
    ScratchDir dir;
    copy_shipped_data();
    std::mt19937 rng(20261220);
    for (int i = 0; i < 100; ++i) write_random_save(std::to_string(i), rng);

    std::map<std::string, long> runs;
    std::string bad_attitude;
    on_phase_run = [&](std::string_view phase) { ++runs[std::string(phase)]; };
    long turns = 0;
    on_turn_started = [&] {
        ++turns;
        if (game.relations < 0 || game.relations > 100 || game.punk_mood < 0 || game.punk_mood > 100)
            bad_attitude =
                "relations " + std::to_string(game.relations) + ", punk mood " + std::to_string(game.punk_mood);
    };
    // A reign counts once it has played a turn (an Esc at the load offer
    // ends the program before any).
    const int reigns = 1000;
    long keys = 0;
    int played = 0;
    int started = 0;
    for (int reign = 0; played < reigns; ++reign, ++started) {
        ASSERT_LT(reign, 2 * reigns) << "too few reigns get past the load offer";
        const long turns_before = turns;
        // Now and then the list of saves is refreshed, so loads keep coming.
        if (reign % 50 == 0)
            for (int i = 0; i < 100; ++i) write_random_save(std::to_string(i), rng);
        HeadlessPlayer player(static_cast<std::uint32_t>(reign) * 7919u + 1u, random_keys);
        ProgramEnd end;
        try {
            end = run_program(player, static_cast<std::uint32_t>(reign) + 1u);
        } catch (const ScriptExhausted& e) { FAIL() << "reign " << reign << ": " << e.what() << "\n" << screen_dump(); }
        keys += player.keys();
        ASSERT_EQ(end.code, 0) << "reign " << reign << ": " << end.report << "\n" << screen_dump();
        ASSERT_EQ(bad_attitude, "") << "reign " << reign;
        if (turns > turns_before) ++played;
    }
    on_phase_run = nullptr;
    on_turn_started = nullptr;
    std::printf("soak: %d reigns played (%d started), %ld turns, %ld keys\n", played, started, turns, keys);

    std::string missing;
    for (const auto p : every_phase)
        if (runs[std::string(p)] == 0) missing += " " + std::string(p);
    EXPECT_EQ(missing, "") << "phases never run in " << reigns << " reigns (" << turns << " turns, " << keys
                           << " keys)";
    std::set<std::string> known(every_phase.begin(), every_phase.end());
    for (const auto& [name, count] : runs) EXPECT_TRUE(known.count(name)) << "unknown phase " << name;
}

// Saved games at the ends of the 32-bit range, played with random keys.
// Each of INT32_MIN, INT32_MAX, -1, 0 and 10^9 goes into every line of the
// file (the 8-bit fields keep its low byte), into every quantity and
// attitude at once, and into each of them alone with the others at
// ordinary values, in each of the four seasons, from two ordinary states
// (an early reign without hires, a late one with every hire and a war).
// Built with the sanitizers, an overflow or a bad access anywhere stops
// the test; built normally it still checks that the save was loaded, that
// the attitudes stand within 0..100 at every turn start and that the
// program ends only in order.
namespace extreme {

constexpr int turns_per_case = 8;
// A case ends when its keys run out: its game may wait for an answer no
// key can give (a loaded first winter with a negative stock asks for food
// it cannot hand out, as the PC's would), or for one that random keys
// seldom type (a winter with no weed passes only on exactly 0 and two
// yeses).
constexpr long keys_per_case = 3000;

struct TurnsPlayed {};
struct KeysUsed {};

// Types the keys that load "extreme.sav", then hands over to the random
// player.
class LoadingPlayer : public Backend {
public:
    explicit LoadingPlayer(std::uint32_t seed) : random_(seed, random_keys) {
        for (char c : std::string_view(" 1extreme\r")) script_.push_back(static_cast<std::uint8_t>(c));
    }
    void present(const TextPage& page, const Cursor& cursor) override { random_.present(page, cursor); }
    KeyPoll key_waiting() override { return {!script_.empty() || random_.key_waiting().waiting}; }
    KeyResult read_key() override {
        if (!script_.empty()) {
            const std::uint8_t k = script_.front();
            script_.pop_front();
            return {k};
        }
        if (random_.keys() >= keys_per_case) throw KeysUsed{};
        return random_.read_key();
    }
    WaitResult sleep_micro(std::uint32_t us) override { return random_.sleep_micro(us); }

private:
    std::deque<std::uint8_t> script_;
    HeadlessPlayer random_;
};

struct Field {
    const char* name;
    std::function<void(GameState&, std::int32_t)> set;
};
// The quantities and attitudes: the 32-bit fields of a saved game.
const std::vector<Field> fields = [] {
    std::vector<Field> out;
    for_each_game_field([&](const auto& field) {
        using T = typename std::remove_cvref_t<decltype(field)>::Type;
        if constexpr (std::is_same_v<T, Quantity> || std::is_same_v<T, std::int32_t>)
            if (field.save_line >= 0)
                out.push_back({field.name, [m = field.member](GameState& s, std::int32_t v) { s.*m = v; }});
    });
    return out;
}();

GameState ordinary(int profile, std::uint8_t season) {
    GameState s;
    s.season = season;
    s.people = 300;
    s.weed = 900;
    s.land = 600;
    s.bottles = 40;
    s.sown = 200;
    s.food_given = 300;
    s.nb_people = 400;
    s.nb_land = 700;
    s.nb_bottles = 150;
    s.punk_upkeep = 12;
    if (profile == 0) {
        s.year = 12;
        s.relations = 50;
        s.punk_mood = 50;
    } else {
        s.year = 33;
        s.has_rat_squad = s.has_agri_minister = s.has_culture_minister = 1;
        s.has_punks = s.at_war = s.has_protection = 1;
        s.relations = 10;
        s.punk_mood = 20;
    }
    return s;
}

struct Case {
    std::string name;
    std::vector<std::string> lines;  // the saved game
};

std::vector<Case> cases_for(std::int32_t v) {
    std::vector<Case> cases;
    const std::string value = std::to_string(v);
    for (std::uint8_t season = 1; season <= 4; ++season) {
        const std::string in_season = " in season " + std::to_string(season);
        // Every line but the season's.
        std::vector<std::string> every(21, value);
        every[1] = std::to_string(season);
        cases.push_back({"every line" + in_season, every});
        for (int profile = 0; profile < 2; ++profile) {
            const std::string from = in_season + " from state " + std::to_string(profile);
            GameState all = ordinary(profile, season);
            for (const Field& f : fields) f.set(all, v);
            cases.push_back({"every quantity and attitude" + from, saved_game_lines(all)});
            for (const Field& f : fields) {
                GameState one = ordinary(profile, season);
                f.set(one, v);
                cases.push_back({std::string(f.name) + from, saved_game_lines(one)});
            }
        }
    }
    return cases;
}

class ExtremeSaves : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(ExtremeSaves, PlayWithoutFault) {
    ScratchDir dir;
    copy_shipped_data();
    const std::vector<Case> cases = cases_for(GetParam());
    int turns = 0, by_turns = 0, by_keys = 0, ended = 0;
    std::string out_of_keys;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(write_text_file("extreme.sav", c.lines), 0);
        // What the loaded game must hold at its first turn start (the
        // neighbours' winter and the attitudes' drift come before it).
        GameState saved;
        {
            TextFile f = TextFile::from_bytes(*test::read_file("extreme.sav"));
            ASSERT_TRUE(read_saved_game(f, saved));
        }
        int case_turns = 0;
        std::string fault;
        on_turn_started = [&] {
            if (case_turns == 0) {
                // The neighbours' winter and the attitudes' drift move theirs
                // before the turn starts.
                auto differing = saved_fields_differing(game, saved);
                std::erase_if(differing, [](const std::string& name) {
                    return name.starts_with("nb_") || name == "relations" || name == "punk_mood";
                });
                if (!differing.empty()) fault = "the saved game was not loaded: " + differing.front();
            }
            if (game.relations < 0 || game.relations > 100 || game.punk_mood < 0 || game.punk_mood > 100)
                fault = "an attitude outside 0..100 at a turn start";
            if (++case_turns > turns_per_case) throw TurnsPlayed{};
            ++turns;
        };
        LoadingPlayer player(static_cast<std::uint32_t>(i) * 7919u + static_cast<std::uint32_t>(GetParam()));
        try {
            const ProgramEnd end = run_program(player, static_cast<std::uint32_t>(i) + 1u);
            ASSERT_EQ(end.code, 0) << end.report << "\n" << screen_dump();
            ++ended;
        } catch (const TurnsPlayed&) { ++by_turns; } catch (const KeysUsed&) {
            ++by_keys;
            out_of_keys += "\n  " + c.name;
        } catch (const ScriptExhausted& e) { FAIL() << e.what() << "\n" << screen_dump(); }
        on_turn_started = nullptr;
        ASSERT_EQ(fault, "") << screen_dump();
        ASSERT_GT(case_turns, 0) << "no turn was played";
    }
    std::printf("extreme %d: %zu cases, %d turns; %d played their %d turns, %d ended, %d ran out of keys:%s\n",
                GetParam(), cases.size(), turns, by_turns, turns_per_case, ended, by_keys, out_of_keys.c_str());
}

INSTANTIATE_TEST_SUITE_P(Soak, ExtremeSaves,
                         ::testing::Values(std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max(), -1, 0, 1000000000),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             const std::int32_t v = info.param;
                             if (v == std::numeric_limits<std::int32_t>::min()) return std::string("Int32Min");
                             if (v == std::numeric_limits<std::int32_t>::max()) return std::string("Int32Max");
                             if (v == -1) return std::string("MinusOne");
                             if (v == 0) return std::string("Zero");
                             return std::string("Billion");
                         });

}  // namespace extreme

}  // namespace
}  // namespace kel::test
