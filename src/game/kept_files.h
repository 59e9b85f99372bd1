// The player's own files (the hall of fame, saved games) as bytes, for a
// front end that keeps them apart from the game's folder (the browser's
// storage), by the rules the game reads and writes them with.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kel {

// Two copies of the hall of fame changed apart: the file to keep, the
// rulers that `after` has and `before` (what it was changed from) has not
// placed into `stored` as a ruler enters the list. Nothing when one of
// them is not a list the game reads.
std::optional<std::string> merged_scores_file(std::string stored, std::string before, std::string after);
// The file a saved game brought from elsewhere (a UTF-8 file name ending
// in ".sav" in any case) must be kept as for the load field to open it;
// nothing when no name that field takes leads to it.
std::optional<std::string> kept_save_file_name(std::string_view file_name);
// Whether the bytes load as a saved game.
bool reads_as_saved_game(std::string bytes);

}  // namespace kel
