// The neighbours' ambassador asking for a few hectares in summer.
#pragma once

namespace kel {

void ambassador_phase();

}  // namespace kel
