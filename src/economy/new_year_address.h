// The New Year's accounts: Father Frost's gift, the status title, the
// neighbours' festive address from "rech.dat", their vodka and the yearly
// upkeep of everything the crowd has hired. Written on the New Year
// screen from row 6 down, in the colours in force; reads no keys.
#pragma once

namespace kel {

void new_year_address();

}  // namespace kel
