// Seeds picked by the draws they give, the generator's state after a
// number of draws, and a table runner for phase guards. Tests choose the
// path a phase takes with them instead of hard-coding what the generator
// returns.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "incident_seeds.h"
#include "model/game_state.h"
#include "model/random.h"

namespace kel::test {

struct GuardCase {
    std::string name;
    std::function<void()> setup;  // the state the phase meets
    std::function<bool()> draws;  // what the seed's first draws must give
    bool runs;                    // whether the phase shows its screen
    int draws_made;               // draws made by a skipped phase (its guard's)
};

class PhaseTest : public GameTest {
protected:
    // Plays the phase once per case and checks that it ran or not, and that
    // a skipped phase made exactly the guard draws its earlier tests allow.
    void check_guards(const std::function<void()>& phase, const std::string& screen,
                      const std::string& answer, const std::vector<GuardCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::uint32_t seed = seed_where(c.draws);
            screens_shown().clear();
            keys.type(answer);
            const auto end = run(
                [&] {
                    c.setup();
                    phase();
                },
                seed);
            ASSERT_FALSE(end.has_value());
            if (c.runs) {
                ASSERT_FALSE(screens_shown().empty());
                EXPECT_EQ(screens_shown().front(), screen);
            } else {
                EXPECT_TRUE(screens_shown().empty());
                EXPECT_EQ(random_seed(), state_after(seed, c.draws_made));
            }
            keys = ScriptedBackend{};
        }
    }


    // Plays the piece until the script runs dry, leaving the screen as the
    // player sees it while the game waits for the next key.
    void play_until_waiting(const std::function<void()>& piece, std::uint32_t seed) {
        EXPECT_THROW(run(piece, seed), ScriptExhausted);
    }
};

inline std::function<bool()> draw_is(std::int32_t count, std::int32_t value) {
    return [=] { return random_below(count) == value; };
}
inline std::function<bool()> draw_is_not(std::int32_t count, std::int32_t value) {
    return [=] { return random_below(count) != value; };
}
// Any seed from `from` on (for guards whose outcome no draw can change).
inline std::function<bool()> any_seed_from(std::uint32_t from) {
    return [=] { return random_seed() >= from; };
}

}  // namespace kel::test
