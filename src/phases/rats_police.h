// The rats of summer, the raids of the police, and the police roof that
// can be bought against them (and lost when the vodka runs out).
#pragma once

namespace kel {

void summer_rats_phase();
void police_raid_phase();
void protection_offer_phase();
void protection_lapse_phase();

}  // namespace kel
