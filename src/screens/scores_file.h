// The hall of fame file "scores": ten rulers, best first.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text_file.h"

namespace kel {

struct ScoreEntry {
    std::string name;
    std::string status;  // "(" + title + ")"
    std::int32_t people = 0;
    bool operator==(const ScoreEntry&) const = default;
};
using ScoreList = std::array<ScoreEntry, 10>;

// Ten records; missing ones read as empty names with 0 people. A number
// line that is not a number stops the program with error 106.
ScoreList read_scores(TextFile& file);
// "scores" of the player's folder; a missing file is the list the edition
// ships in its own data folder, or an empty list.
ScoreList load_scores();
// 1..10, or 11 when the ruler does not enter the list.
int score_place(const ScoreList& list, std::int32_t people);
void insert_score(ScoreList& list, int place, const ScoreEntry& entry);
std::vector<std::string> score_lines(const ScoreList& list);
// Two copies of the list that were changed apart (two browser tabs): the
// rulers that `after` has and `before`, what it was changed from, has
// not, each placed into `stored` as a ruler enters the list.
ScoreList merge_scores(ScoreList stored, const ScoreList& before, const ScoreList& after);

}  // namespace kel
