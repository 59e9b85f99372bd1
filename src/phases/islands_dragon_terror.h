// Incidents that stand apart: the dispute over the islands, the dragon and
// the terror attack.
#pragma once

namespace kel {

// The winter of year 24: give up, split or take 400 ha of islands.
void islands_phase();
// From year 32: a dragon burns a third of the weed.
void dragon_phase();
// Hostile and outnumbered neighbours blow up a bomb among the crowd.
void terror_phase();

}  // namespace kel
