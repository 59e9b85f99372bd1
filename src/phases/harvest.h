// The autumn: the harvest and the population count.
#pragma once

namespace kel {

// Every autumn: the weed sown in spring yields four to seven times its
// weight plus a bonus, and the harvest goes into the stock.
void harvest_phase();

// Every autumn: the people grow or die according to the food per head
// handed out in winter, may overthrow the ruler when starving, and are
// cut down to the land they can live on.
void population_phase();

// The people overthrow the ruler: the overthrow screen, then the hall of
// fame, and the program ends.
[[noreturn]] void overthrow_ending();

}  // namespace kel
