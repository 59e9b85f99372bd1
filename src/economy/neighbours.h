// The neighbours' economy: their people, land and bottles move on by one
// year every winter. Nothing is shown.
#pragma once

namespace kel {

void update_neighbours();

}  // namespace kel
