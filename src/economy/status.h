// The crowd's status title, and the normalisation of the state that comes
// with every recomputation of it.
#pragma once
#include <cstdint>
#include <string>

#include "base/wrap.h"

namespace kel {

// The cells a status title takes, padded with blanks.
constexpr std::size_t status_width = 11;
// The title for a number of people (at least 1), in Russian, padded.
std::string status_title(Quantity people);
// People at least 1, weed and land at least 0, attitudes into 0..100; the
// old title goes to prev_status and the new one is computed.
void update_status();

}  // namespace kel
