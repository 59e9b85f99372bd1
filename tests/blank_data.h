// The data files of a game that shows nothing, shared by the tests and the
// fuzzers: every picture blank (the screen stays clear under the texts),
// the ANSI pictures a bare reset, an empty guide and a speech file with a
// block for every attitude.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace kel {

// Each file's name and bytes.
std::vector<std::pair<std::string, std::string>> blank_data_files();

}  // namespace kel
