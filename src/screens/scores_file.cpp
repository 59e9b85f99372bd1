#include "screens/scores_file.h"

#include <memory>
#include <string>
#include <vector>

#include "base/file_tap.h"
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
    auto bytes = read_file_shared("scores", &error, FileKind::own);
    // A first run has no list yet: it starts as the edition ships it (an
    // edition with a data folder of its own may ship one), else empty, and
    // is created in the player's folder when the first ruler enters it.
    if (!bytes && error == error_file_not_found && edition_file("scores") != "scores") {
        bytes = read_file_shared(edition_file("scores"), &error, FileKind::own);
    }
    if (!bytes && error == error_file_not_found) return ScoreList{};
    if (!bytes) run_time_error(error);
    // The list is read at the end of every reign, and changes only when a
    // ruler enters it: the one read last is kept beside the file cache's
    // bytes and given again while they stay the same.
    thread_local std::shared_ptr<const std::string> read_from;
    thread_local ScoreList read;
    if (bytes != read_from) {
        auto file = TextFile::from_shared(bytes);
        read = read_scores(file);
        read_from = std::move(bytes);
    }
    return read;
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
