// The lines the program says after the game, noted as the game goes: the
// saved games note where a reign was saved, the hall of fame the place it
// reached. They stand in the game's record (game.end_notes), in the words
// of the edition in use, and leave the game with its ProgramEnd.
#pragma once
#include <string>

#include "base/program.h"

namespace kel {

// How the reign ended, as it happens (before the hall of fame that may
// follow it).
void note_reign_end(ReignEnd end);
// The reign was saved to this file (as the game wrote it).
void note_saved_game(const std::string& file);
// The place the reign reached in the hall of fame, 1 to 10, or 0 for none.
void note_fame_place(int place);

}  // namespace kel
