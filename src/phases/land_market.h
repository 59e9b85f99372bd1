// The summer land market.
#pragma once

namespace kel {

// Every summer from the second year on: buy or sell land for weed at this
// summer's price, or decline. At most one trade; last_key leaves holding
// the menu key that ended the market ("0", "1" or "2").
void land_market_phase();

}  // namespace kel
