// The New Year screen: every winter from the second year on, the year's
// accounts over the New Year picture, then snow until a key is pressed.
#pragma once

namespace kel {

void show_new_year();

}  // namespace kel
