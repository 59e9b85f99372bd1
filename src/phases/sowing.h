// The spring: sowing the weed, and the rats in the barn.
#pragma once

namespace kel {

// Every spring: the player types how much to sow on the tractor screen, or
// the minister of agriculture, once hired, sows the most he can unasked.
void sowing_phase();

// From the third year on, now and then a rat eats part of the stock left
// after the sowing; a rat squad halves the damage.
void spring_rats_phase();

}  // namespace kel
