// The saved-game file: 21 numbers, one per line.
#pragma once
#include <string>
#include <vector>

#include "base/text_file.h"
#include "model/game_state.h"

namespace kel {

// A typed name that may become a file of the current directory: no path,
// no leading dot, no control byte, not blanks alone.
bool is_plain_save_name(const std::string& name);
// The file behind a typed name: its UTF-8 form with ".sav".
std::string save_file_name(const std::string& name);
// The most characters the save and load fields take.
constexpr int save_name_length = 8;
std::vector<std::string> saved_game_lines(const GameState& s);
// Reads the 21 fields into s; false (s partly changed) when a line is not
// a number.
bool read_saved_game(TextFile& file, GameState& s);

}  // namespace kel
