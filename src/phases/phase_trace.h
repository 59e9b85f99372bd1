// Observer of the season turn: told the name of every phase that runs (its
// guard passed) and when a turn has started. The soak tests use it to see
// that long random reigns reach every phase of the game. Each thread has
// its own observers, as it plays its own game; an observer joins with a
// ChainedObserver (base/observers.h).
#pragma once
#include <string_view>

#include "base/observers.h"

namespace kel {

extern thread_local Hook<std::string_view> on_phase_run;
extern thread_local Hook<> on_turn_started;

inline void note_phase(std::string_view phase) {
    if (on_phase_run) on_phase_run(phase);
}

}  // namespace kel
