// The lines the program says after the game, noted as the game goes: the
// saved games note where a reign was saved, the hall of fame the place it
// reached, the season loop a reign left by Esc, the game's end a signal that
// cut it off. They stand in the game's record (game.end_notes), in the words
// of the edition in use, and leave the game with its ProgramEnd; the
// start-up adds where the reign was recorded and how to watch it.
#pragma once
#include <string>

#include "base/program.h"

namespace kel {

// How the reign ended, as it happens (before the hall of fame that may
// follow it). A reign left by Esc is said at once: it ended without a save
// and without the hall of fame.
void note_reign_end(ReignEnd end);
// The reign was saved to this file (as the game wrote it).
void note_saved_game(const std::string& file);
// The place the reign reached in the hall of fame, 1 to 10, or 0 for none.
void note_fame_place(int place);
// A signal ended the game (Ctrl-C, a closed window or terminal, any other);
// when nothing was saved and no place noted, that is said too.
void note_interrupted(int end_signal);
// The recording of the reign, said by the start-up: the file it was
// recorded into (its full path, full_path) and the command that plays it
// back; a reign that could not be recorded (the folder cannot be made or
// written: a file of its name, read-only); a recording cut short (a full
// disk). Paths and commands are shown with control bytes escaped.
void note_recording(EndNotes& notes, const std::string& file, const std::string& watch_command);
void note_unrecorded(EndNotes& notes, const std::string& folder);
void note_recording_cut(EndNotes& notes, const std::string& file);
// A reign in the hall of fame: the command that sends its recording to the
// world's hall of fame.
void note_world_hall(EndNotes& notes, const std::string& send_command);
// A path as the player can use it from any folder: absolute, normalised.
std::string full_path(const std::string& path);

}  // namespace kel
