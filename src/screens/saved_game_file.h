// The saved-game file: 21 numbers, one per line.
#pragma once
#include <optional>
#include <string>
#include <string_view>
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
// The file a saved game brought from elsewhere (a UTF-8 file name ending
// in ".sav" in any case) must have for the load field to open it, or
// nothing when no name that field takes leads to it.
std::optional<std::string> save_file_for(std::string_view file_name);
std::vector<std::string> saved_game_lines(const GameState& s);
// Reads the 21 fields into s; false (s partly changed) when a line is not
// a number.
bool read_saved_game(TextFile& file, GameState& s);

}  // namespace kel
