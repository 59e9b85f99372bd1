// War with the neighbours: the declaration, and the front report of every
// winter until one side capitulates.
#pragma once

namespace kel {

// Winter, while a war is on: both sides' losses, the punks' part, and the
// capitulation of a side outnumbered more than three to one.
void war_front_phase();
// From year 17, while at peace: outnumbering and hostile neighbours may
// declare war.
void war_declaration_phase();

}  // namespace kel
