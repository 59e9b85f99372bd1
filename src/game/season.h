// The game core: start-up, the season loop and one season's turn.
#pragma once
#include <cstdint>
#include <optional>

#include "base/program.h"
#include "console/console.h"
#include "model/random.h"

namespace kel {

// Plays the whole program on a backend with the given generator and
// returns how it ended.
ProgramEnd run_program(Backend& backend, Random& random);
// The same with the PC's generator, seeded from the clock at start-up; a
// seed replaces the clock's (tests and simulations replay games with it).
ProgramEnd run_program(Backend& backend, std::optional<std::uint32_t> seed = std::nullopt);

void play_season_turn();

// Steps of the season loop and of the turn, on their own for the tests.
void advance_season();
void attitude_drift();
void winter_main_menu();

}  // namespace kel
