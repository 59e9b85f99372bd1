#include <string>
#include <vector>

#include "console/console.h"
#include "console/toolkit.h"
#include "core/cp866.h"
#include "core/game_state.h"
#include "core/program.h"
#include "core/text_file.h"
#include "screens/saved_games.h"
#include "screens/screens.h"

namespace kel {

namespace {

constexpr int save_lines = 21;

// Writes a short message under the name field, padded so that it covers a
// longer one from an earlier attempt.
void field_message(int row, std::string_view text) {
    goto_xy(44, row);
    write_str(text);
    for (std::size_t n = text.size(); n < 34; ++n) put_char(' ');
}

}  // namespace

bool is_plain_save_name(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::string save_file_name(const std::string& name) { return cp866_to_utf8_text(name) + ".sav"; }

std::vector<std::string> saved_game_lines(const GameState& s) {
    const long long values[save_lines] = {
        s.year,      s.season,     s.has_rat_squad, s.has_agri_minister, s.has_culture_minister,
        s.has_punks, s.at_war,     s.has_protection, s.revolution_won,   s.people,
        s.weed,      s.land,       s.bottles,       s.sown,              s.food_given,
        s.nb_people, s.nb_land,    s.nb_bottles,    s.relations,         s.punk_mood,
        s.punk_upkeep};
    std::vector<std::string> lines;
    for (long long v : values) lines.push_back(std::to_string(v));
    return lines;
}

bool read_saved_game(TextFile& file, GameState& s) {
    std::int32_t v[save_lines];
    for (auto& x : v) {
        auto n = file.try_read_int();
        if (!n) return false;
        x = *n;
    }
    auto u8 = [](std::int32_t x) { return static_cast<std::uint8_t>(x); };
    s.year = u8(v[0]);
    s.season = u8(v[1]);
    s.has_rat_squad = u8(v[2]);
    s.has_agri_minister = u8(v[3]);
    s.has_culture_minister = u8(v[4]);
    s.has_punks = u8(v[5]);
    s.at_war = u8(v[6]);
    s.has_protection = u8(v[7]);
    s.revolution_won = u8(v[8]);
    s.people = v[9];
    s.weed = v[10];
    s.land = v[11];
    s.bottles = v[12];
    s.sown = v[13];
    s.food_given = v[14];
    s.nb_people = v[15];
    s.nb_land = v[16];
    s.nb_bottles = v[17];
    s.relations = v[18];
    s.punk_mood = v[19];
    s.punk_upkeep = v[20];
    return true;
}

void save_game() {
    show_text_screen("savegame.asc");
    write_at(45, 12, "Введите имя файла"_k);
    write_at(44, 13, "для сохранения игры:"_k);
    draw_frame(48, 14, 10, 1, 0, 1, 15, 8);
    for (;;) {
        input_text(15, 50, 8, game.line_buf);
        if (game.line_buf.empty()) return;
        if (!is_plain_save_name(game.line_buf)) {
            field_message(18, "! Таким именем файл не назвать"_k);
        } else {
            const std::string file = save_file_name(game.line_buf);
            game.line_buf += ".sav";
            if (write_text_file(file, saved_game_lines(game)) == 0) end_program(0);
            field_message(18, "! Не удалось записать файл"_k);
        }
        fill_rect(50, 15, 8, 1, ' ');
    }
}

void offer_load() {
    show_text_screen("savegame.asc");
    write_at(13, 13, "LOAD");
    write_at(48, 10, "Хотите загрузить"_k);
    write_at(45, 11, "ранее сохраненную игру?"_k);
    write_at(48, 12, "([1]-да [0]-нет)"_k);
    game.last_key = read_key();
    if (game.last_key == '1') {
        write_at(46, 14, "Введите имя файла"_k);
        write_at(46, 15, "сохраненной игры:"_k);
        draw_frame(48, 16, 10, 1, 0, 1, 15, 8);
        for (;;) {
            input_text(17, 50, 8, game.line_buf);
            if (game.line_buf.empty()) break;
            if (!is_plain_save_name(game.line_buf)) {
                field_message(19, "! Таким именем файл не назвать"_k);
            } else {
                const std::string file = save_file_name(game.line_buf);
                game.line_buf += ".sav";
                auto f = TextFile::try_open(file);
                GameState loaded = game;
                if (!f) {
                    field_message(19, "! Нет такой сохраненной игры"_k);
                } else if (!read_saved_game(*f, loaded)) {
                    field_message(19, "! Файл испорчен, не читается"_k);
                } else {
                    game = loaded;
                    break;
                }
            }
            fill_rect(50, 17, 8, 1, ' ');
        }
    }
    game.prev_status = game.status;
}

}  // namespace kel
