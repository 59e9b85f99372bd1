/*
 * Defines each thread's own two observers, both empty until set.
 */
#include "phases/phase_trace.h"

namespace kel {

thread_local std::function<void(std::string_view)> on_phase_run;
thread_local std::function<void()> on_turn_started;

}  // namespace kel
