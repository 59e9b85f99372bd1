// The joint uprising with the neighbours against the police and the
// gopniks.
#pragma once

namespace kel {

// From year 28, while the police and gopniks remain and the neighbours
// are not hostile: the call to revolution, and its outcome.
void revolution_phase();

}  // namespace kel
