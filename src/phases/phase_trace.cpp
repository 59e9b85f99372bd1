#include "phases/phase_trace.h"

namespace kel {

std::function<void(std::string_view)> on_phase_run;
std::function<void()> on_turn_started;

}  // namespace kel
