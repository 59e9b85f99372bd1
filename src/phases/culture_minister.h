// The minister of culture: the offer to hire him, and his striptease,
// rolling club and rock festival.
#pragma once

namespace kel {

// From year 16 until one is hired: the offer of a minister of culture.
void culture_offer_phase();
// While he is in office: a striptease that costs weed and brings vodka
// and people.
void striptease_phase();
// The spring of year 27, while he is in office: the sowing is doubled.
void rolling_club_phase();
// While he is in office: a rock festival the player may throw or refuse.
void rock_festival_phase();

}  // namespace kel
