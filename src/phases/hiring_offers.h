// The two permanent helpers the crowd can be offered in any season: a
// minister of agriculture and a squad against the rats.
#pragma once

namespace kel {

void agri_minister_offer_phase();
void rat_squad_offer_phase();

}  // namespace kel
