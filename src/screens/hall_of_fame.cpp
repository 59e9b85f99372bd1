#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/toolkit.h"
#include "core/cp866.h"
#include "core/game_state.h"
#include "core/program.h"
#include "core/text_file.h"
#include "screens/hall_of_fame.h"
#include "screens/screens.h"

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
    auto file = TextFile::try_open("scores", &error);
    // A first run has no list yet: it starts empty and is created when the
    // first ruler enters it.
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

std::vector<std::string> score_lines(const ScoreList& list) {
    std::vector<std::string> lines;
    for (const auto& e : list) {
        lines.push_back(e.name);
        lines.push_back(e.status);
        lines.push_back(std::to_string(e.people));
    }
    return lines;
}

void show_hall_of_fame() {
    ScoreList list = load_scores();
    const int place = score_place(list, game.people);
    show_text_screen("enttop.asc");
    if (place <= 10) {
        input_text(11, 27, 19, game.line_buf);
        insert_score(list, place, {game.line_buf, "(" + game.status + ")", game.people});
        if (int error = write_text_file("scores", score_lines(list))) run_time_error(error);
    }
    show_text_screen("topscore.asc");
    text_background(7);
    text_color(4);
    write_at(15, 6, "=Лучшие правители=   [людей]  [статус]"_k);
    text_color(1);
    for (int i = 1; i <= 10; ++i) {
        const auto& e = list[i - 1];
        write_at(16, i + 8, e.name);
        write_at(44, i + 8, e.status);
        goto_xy(36, i + 8);
        write_num(e.people);
    }
    read_key();
}

void overthrow_ending() {
    show_text_screen("otstoy.asc");
    write_at(30, 19, "Вас свергли. Конец игры."_k);
    read_key();
    show_hall_of_fame();
    end_program(0);
}

}  // namespace kel
