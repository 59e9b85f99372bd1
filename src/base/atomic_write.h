// The player's files written whole: to a temporary file in the same
// folder that then replaces the old one, so a crash or a full disk never
// leaves a half-written file behind.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Writes the lines, each ended by CR LF, to a temporary file in the same
// directory (".NAME.tmpXXXXXX") and renames it over path (a name as
// data_path gives it). A file replaced keeps its permissions and, where it
// may, its group; a new one gets those the umask allows. A name that is a
// symbolic link is written through to its target (the temporary file
// beside the target, where what killed writers left is cleared as in the
// game's folder), so the link stays; a target that is no regular file is
// refused (access denied). Returns 0 or the error number.
int write_file_whole(const std::string& path, const std::vector<std::string>& lines);

// The file a write of path (a name as data_path gives it) replaces: its
// symbolic links followed, as write_file_whole follows them; path itself
// when it is no link or cannot be followed.
std::string written_path(const std::string& path);

// Removes the temporary files of writers that were killed before their
// rename, once they are older than a minute (a game writing right now in
// the same folder keeps its own). Returns how many were removed. The
// folder is taken in the player's (data_path).
int remove_stale_temporaries(const std::string& dir = ".");

// Test hook: called at each step of a write ("write" after every line,
// "rename" before the rename) so tests can fail or kill the writer at that
// point; returning a non-zero error number makes the step fail.
extern thread_local std::function<int(std::string_view step)> file_fault_hook;

}  // namespace kel
