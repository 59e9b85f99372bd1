// Thieves caught pinching weed, and the punks who come to stay and go.
#pragma once

namespace kel {

// Years 6 to 29, any season: the player lets the thieves have some weed
// or takes bottles off them.
void thieves_phase();
// While punks stay: they smoke part of the summer sowing, or they leave
// with a parting gift.
void punk_visit_phase();
// From year 7, while none stay: a group turns up and asks to stay.
void punk_arrival_phase();

}  // namespace kel
