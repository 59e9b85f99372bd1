// Long random reigns: a player who presses keys at random plays whole
// games in-process, from new games and from saved games of every kind.
// Nothing may crash, hang or end with an error, the attitudes must stand
// within 0..100 at the start of every turn, and across the reigns every
// phase of the turn must have run.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "console/console.h"
#include "game/season.h"
#include "harness.h"
#include "phases/phase_trace.h"
#include "screens/saved_game_file.h"

namespace kel::test {
namespace {

// Presses keys at random: mostly digits, Enter and the offered answers,
// now and then a stray key, an extended key or Esc. Keys come after a
// random pause, so spinner fields and the snowfall see them arrive.
class RandomPlayer : public Backend {
public:
    explicit RandomPlayer(std::uint32_t seed) : rng_(seed) {}

    void present(const TextPage&, const Cursor&) override {}
    KeyPoll key_waiting() override {
        if (!pending_.empty()) return {true};
        if (clock_us_ >= next_key_us_) {
            pending_.push_back(pick());
            if (pending_.front() == 0) pending_.push_back(pick_scan());
        }
        if (clock_us_ > idle_since_us_ + 3600ull * 1000000ull) throw ScriptExhausted("player idle");
        return {!pending_.empty()};
    }
    KeyResult read_key() override {
        if (++keys_ > key_limit) throw ScriptExhausted("a reign took too many keys: the game seems stuck");
        if (pending_.empty()) {
            clock_us_ = std::max(clock_us_, next_key_us_);
            key_waiting();
        }
        auto k = pending_.front();
        pending_.pop_front();
        idle_since_us_ = clock_us_;
        next_key_us_ = clock_us_ + std::uniform_int_distribution<std::uint64_t>(0, 400000)(rng_);
        return {k};
    }
    WaitResult sleep_micro(std::uint32_t us) override {
        clock_us_ += us;
        return {};
    }

    long keys() const { return keys_; }
    static constexpr long key_limit = 200000;

private:
    std::uint8_t pick() {
        const int r = std::uniform_int_distribution<int>(0, 999)(rng_);
        if (r < 380) return static_cast<std::uint8_t>('0' + std::uniform_int_distribution<int>(0, 9)(rng_));
        if (r < 600) return 13;
        if (r < 850) return static_cast<std::uint8_t>("0112"[std::uniform_int_distribution<int>(0, 3)(rng_)]);
        if (r < 900) return 8;
        if (r < 960) return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(32, 239)(rng_));
        if (r < 980) return 0;  // an extended key
        if (r < 986) return 27;
        return static_cast<std::uint8_t>('a' + std::uniform_int_distribution<int>(0, 25)(rng_));
    }
    std::uint8_t pick_scan() {
        const std::uint8_t scans[] = {59, 60, 72, 80, 75, 77, 27, 49, 16};
        return scans[std::uniform_int_distribution<int>(0, 8)(rng_)];
    }

    std::mt19937 rng_;
    std::deque<std::uint8_t> pending_;
    std::uint64_t clock_us_ = 0;
    std::uint64_t next_key_us_ = 0;
    std::uint64_t idle_since_us_ = 0;
    long keys_ = 0;
};

// A saved game of a random moment of some reign, named by a number the
// player may type at the load offer.
void write_random_save(const std::string& name, std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    GameState s;
    s.year = static_cast<std::uint8_t>(pick(1, 60));
    s.season = static_cast<std::uint8_t>(pick(1, 4));
    s.has_rat_squad = pick(0, 1);
    s.has_agri_minister = pick(0, 1);
    s.has_culture_minister = pick(0, 1);
    s.has_punks = pick(0, 1);
    s.at_war = pick(0, 1);
    s.has_protection = pick(0, 1);
    s.revolution_won = pick(0, 3) == 0;
    s.people = pick(1, 3000);
    s.weed = pick(0, 5000);
    s.land = s.people + pick(-20, 3000);
    s.bottles = pick(0, 60);
    s.sown = pick(0, 500);
    s.food_given = pick(0, 4000);
    s.nb_people = pick(1, 6000);
    s.nb_land = pick(0, 6000);
    s.nb_bottles = pick(0, 500);
    s.relations = pick(0, 100);
    s.punk_mood = pick(0, 100);
    s.punk_upkeep = pick(0, 60);
    write_text_file(name + ".sav", saved_game_lines(s));
}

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
            bad_attitude = "relations " + std::to_string(game.relations) + ", punk mood " +
                           std::to_string(game.punk_mood);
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
        RandomPlayer player(static_cast<std::uint32_t>(reign) * 7919u + 1u);
        ProgramEnd end;
        try {
            end = run_program(player, static_cast<std::uint32_t>(reign) + 1u);
        } catch (const ScriptExhausted& e) {
            FAIL() << "reign " << reign << ": " << e.what() << "\n" << screen_dump();
        }
        keys += player.keys();
        ASSERT_EQ(end.code, 0) << "reign " << reign << ": " << end.report << "\n" << screen_dump();
        ASSERT_EQ(bad_attitude, "") << "reign " << reign;
        if (turns > turns_before) ++played;
    }
    on_phase_run = nullptr;
    on_turn_started = nullptr;
    std::printf("soak: %d reigns played (%d started), %ld turns, %ld keys\n", played, started, turns, keys);

    const char* phases[] = {
        "attitude_drift",        "retirement",
        "death",                 "show_new_year",
        "winter_main_menu",      "feeding_phase",
        "agri_minister_offer_phase", "rat_squad_offer_phase",
        "gopnik_raid_phase",     "sowing_phase",
        "spring_rats_phase",     "land_market_phase",
        "ambassador_phase",      "summer_rats_phase",
        "police_raid_phase",     "protection_offer_phase",
        "protection_lapse_phase", "harvest_phase",
        "population_phase",      "thieves_phase",
        "punk_visit_phase",      "punk_arrival_phase",
        "war_front_phase",       "war_declaration_phase",
        "islands_phase",         "dragon_phase",
        "revolution_phase",      "culture_offer_phase",
        "striptease_phase",      "rolling_club_phase",
        "rock_festival_phase",   "terror_phase",
    };
    std::string missing;
    for (const char* p : phases)
        if (runs[p] == 0) missing += std::string(" ") + p;
    EXPECT_EQ(missing, "") << "phases never run in " << reigns << " reigns (" << turns << " turns, " << keys << " keys)";
    std::set<std::string> known(std::begin(phases), std::end(phases));
    for (const auto& [name, count] : runs) EXPECT_TRUE(known.count(name)) << "unknown phase " << name;
}

}  // namespace
}  // namespace kel::test
