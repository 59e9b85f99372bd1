#include "screens/scores_file.h"

#include <string>
#include <vector>

#include "base/folders.h"
#include "base/program.h"

namespace kel {

ScoreList read_scores(TextFile& file) {
    ScoreList list{};
    for (auto& e : list) {
        e.name = file.read_line();
        e.status = file.read_line();
        e.people = file.read_int();
    }
    return list;
}

ScoreList load_scores() {
    int error = 0;
    auto file = TextFile::try_open("scores", &error, FileKind::own);
    // A first run has no list yet: it starts as the edition ships it (an
    // edition with a data folder of its own may ship one), else empty, and
    // is created in the player's folder when the first ruler enters it.
    if (!file && error == error_file_not_found && edition_file("scores") != "scores") {
        file = TextFile::try_open(edition_file("scores"), &error, FileKind::own);
    }
    if (!file && error == error_file_not_found) return ScoreList{};
    if (!file) run_time_error(error);
    return read_scores(*file);
}

int score_place(const ScoreList& list, std::int32_t people) {
    int place = 11;
    for (int i = 10; i >= 1; --i)
        if (people > list[i - 1].people) place = i;
    return place;
}

void insert_score(ScoreList& list, int place, const ScoreEntry& entry) {
    for (int i = 9; i >= place; --i) list[i] = list[i - 1];
    list[place - 1] = entry;
}

ScoreList merge_scores(ScoreList stored, const ScoreList& before, const ScoreList& after) {
    std::array<bool, 10> matched{};
    for (const auto& e : after) {
        bool known = false;
        for (std::size_t i = 0; i < before.size() && !known; ++i)
            if (!matched[i] && before[i] == e) known = matched[i] = true;
        if (known) continue;
        if (const int place = score_place(stored, e.people); place <= 10) insert_score(stored, place, e);
    }
    return stored;
}

std::vector<std::string> score_lines(const ScoreList& list) {
    std::vector<std::string> lines;
    for (const auto& e : list) {
        lines.push_back(e.name);
        lines.push_back(e.status);
        lines.push_back(std::to_string(e.people));
    }
    return lines;
}

}  // namespace kel
