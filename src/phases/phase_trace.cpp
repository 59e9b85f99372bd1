/*
 * Holds the storage behind the observer hooks that note_phase calls.
 */
#include "phases/phase_trace.h"

namespace kel {

thread_local Hook<std::string_view> on_phase_run;
thread_local Hook<> on_turn_started;

}  // namespace kel
