// A table runner for phase guards: each case states the draws the guard
// meets, and the runner checks that the phase ran or not and that a
// skipped phase made exactly the draws its guard allows.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "listed_draws.h"
#include "model/game_state.h"

namespace kel::test {

struct GuardCase {
    std::string name;
    std::function<void()> setup;  // the state the phase meets
    std::vector<Listed> draws;    // the guard's draws
    bool runs;                    // whether the phase shows its screen
    int draws_made;               // draws made by a skipped phase (its guard's)
};

class PhaseTest : public GameTest {
protected:
    // Plays the phase once per case and checks that it ran or not, and that
    // a skipped phase made exactly the guard draws its earlier tests allow.
    // A phase that runs goes on drawing from the PC's generator.
    void check_guards(const std::function<void()>& phase, const std::string& screen, const std::string& answer,
                      const std::vector<GuardCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ListedDraws draws(c.draws);
            if (c.runs) draws.then_seeded(1);
            screens_shown().clear();
            keys.type(answer);
            const auto end = run(
                [&] {
                    c.setup();
                    phase();
                },
                draws);
            ASSERT_FALSE(end.has_value());
            if (c.runs) {
                ASSERT_FALSE(screens_shown().empty());
                EXPECT_EQ(screens_shown().front(), screen);
            } else {
                EXPECT_TRUE(screens_shown().empty());
                EXPECT_EQ(draws.made(), static_cast<std::size_t>(c.draws_made));
            }
            EXPECT_EQ(draws.left(), 0u);
            keys = ScriptedBackend{};
        }
    }

    // Plays the piece until the script runs dry, leaving the screen as the
    // player sees it while the game waits for the next key.
    void play_until_waiting(const std::function<void()>& piece, Random& random) {
        EXPECT_THROW(run(piece, random), ScriptExhausted);
    }
    void play_until_waiting(const std::function<void()>& piece, std::uint32_t seed) {
        EXPECT_THROW(run(piece, seed), ScriptExhausted);
    }
};

}  // namespace kel::test
