// Whole reigns played in-process at full speed: a scripted player on a
// virtual clock, so the waits cost nothing and only the game's own work
// (pictures read from their files, the screens, the rules) is timed.
#include <unistd.h>

#include <deque>
#include <random>
#include <stdexcept>

#include "bench.h"
#include "console/console.h"
#include "game/season.h"
#include "phases/phase_trace.h"

namespace kel::bench {

namespace {

// Types digits, Enter, the answers 1 and 0 and spaces, a fraction of a
// second apart on the virtual clock; never Esc, so a reign lasts until the
// people, old age or the hall of fame end it.
class ScriptedPlayer : public Backend {
public:
    explicit ScriptedPlayer(std::uint32_t seed) : rng_(seed) {}
    void present(const TextPage&, const Cursor&) override {}
    KeyPoll key_waiting() override {
        if (pending_.empty() && clock_us_ >= next_key_us_) pending_.push_back(pick());
        return {!pending_.empty()};
    }
    KeyResult read_key() override {
        if (++keys_ > 100000) throw std::runtime_error("a reign took too many keys");
        if (pending_.empty()) {
            clock_us_ = std::max(clock_us_, next_key_us_);
            key_waiting();
        }
        const auto k = pending_.front();
        pending_.pop_front();
        next_key_us_ = clock_us_ + std::uniform_int_distribution<std::uint64_t>(0, 300000)(rng_);
        return {k};
    }
    WaitResult sleep_micro(std::uint32_t us) override {
        clock_us_ += us;
        return {};
    }

private:
    std::uint8_t pick() {
        const int r = std::uniform_int_distribution<int>(0, 99)(rng_);
        if (r < 40) return static_cast<std::uint8_t>('0' + std::uniform_int_distribution<int>(0, 9)(rng_));
        if (r < 65) return 13;
        if (r < 90) return r < 80 ? '1' : '0';
        return ' ';
    }
    std::mt19937 rng_;
    std::deque<std::uint8_t> pending_;
    std::uint64_t clock_us_ = 0;
    std::uint64_t next_key_us_ = 0;
    long keys_ = 0;
};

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
        ScriptedPlayer player(reign);
        const ProgramEnd end = run_program(player, reign);
        if (end.code != 0) throw std::runtime_error("a headless reign ended with " + std::to_string(end.code));
        t = now_seconds();
    }
    on_turn_started = nullptr;
    if (chdir(old_dir) != 0) throw std::runtime_error("cannot leave the game folder");
    const double rate = static_cast<double>(seasons) / (t - t0);
    return {{"headless_seasons_per_second", rate, "seasons/s", 0, rate >= 10000, ">= 10000"}};
}

}  // namespace kel::bench
