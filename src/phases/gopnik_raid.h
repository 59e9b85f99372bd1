// The winter raid of a gopnik band, fought off with hired mercenaries.
#pragma once

namespace kel {

void gopnik_raid_phase();

}  // namespace kel
