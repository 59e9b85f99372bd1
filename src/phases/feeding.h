// The winter feeding of the people.
#pragma once

namespace kel {

// Every winter: asks how much weed to hand out as food, checks the amount
// against the stock, the seed needed in spring and the people's hunger,
// may beg the neighbours, and takes the accepted amount from the stock
// (it stays in food_given for the autumn count).
void feeding_phase();

}  // namespace kel
