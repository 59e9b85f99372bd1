// Observer of the season turn: told the name of every phase that runs (its
// guard passed) and when a turn has started. The soak tests use it to see
// that long random reigns reach every phase of the game. Each thread has
// its own observers, as it plays its own game.
#pragma once
#include <functional>
#include <string_view>

namespace kel {

extern thread_local std::function<void(std::string_view phase)> on_phase_run;
extern thread_local std::function<void()> on_turn_started;

inline void note_phase(std::string_view phase) {
    if (on_phase_run) on_phase_run(phase);
}

}  // namespace kel
