#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/file_tap.h"
#include "base/program.h"
#include "base/text_file.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "model/game_state.h"
#include "screens/end_notes.h"
#include "screens/saved_game_file.h"
#include "screens/screens.h"

namespace kel {

namespace {

// Writes a short message under the name field, padded to its room so
// that it covers a longer one from an earlier attempt.
void field_message(int row, Text text) {
    goto_xy(44, row);
    write_padded(text);
}

}  // namespace

void save_game() {
    show_text_screen("savegame.asc");
    // A saved game of the name typed that another game writes at the same
    // moment (two saving one name at once) is not replaced: the first
    // would be told it was saved, and its file be gone.
    const WritesKeepOtherGames keep;
    write_at(45, 12, "Введите имя файла"_t);
    write_at(44, 13, "для сохранения игры:"_t);
    draw_box(48, 14, 10, 1, {.relief = Relief::sunken});
    for (;;) {
        input_text(50, 15, save_name_length, game.line_buf);
        if (game.line_buf.empty()) return;
        if (!is_plain_save_name(game.line_buf)) {
            field_message(18, "! Таким именем файл не назвать"_t);
        } else {
            const std::string file = save_file_name(game.line_buf);
            game.line_buf += ".sav";
            const int error = write_text_file(file, saved_game_lines(game));
            if (error == 0) {
                note_saved_game(file);
                note_reign_end(ReignEnd::saved);
                end_program(0);
            }
            if (error == error_file_exists)
                field_message(18, "! Это имя только что заняли"_t);
            else
                field_message(18, "! Не удалось записать файл"_t);
        }
        fill_rect(50, 15, 8, 1, ' ');
    }
}

void offer_load() {
    show_text_screen("savegame.asc");
    write_at(13, 13, "LOAD");
    write_at(48, 10, "Хотите загрузить"_t);
    write_at(45, 11, "ранее сохраненную игру?"_t);
    write_at(48, 12, "([1]-да [0]-нет)"_t);
    game.last_key = read_key();
    if (game.last_key == '1') {
        write_at(46, 14, "Введите имя файла"_t);
        write_at(46, 15, "сохраненной игры:"_t);
        draw_box(48, 16, 10, 1, {.relief = Relief::sunken});
        for (;;) {
            input_text(50, 17, save_name_length, game.line_buf);
            if (game.line_buf.empty()) break;
            if (!is_plain_save_name(game.line_buf)) {
                field_message(19, "! Таким именем файл не назвать"_t);
            } else {
                const std::string file = save_file_name(game.line_buf);
                game.line_buf += ".sav";
                int error = 0;
                auto f = TextFile::try_open(file, &error, FileKind::own);
                GameState loaded = game;
                if (!f && (error == error_file_not_found || error == error_path_not_found)) {
                    field_message(19, "! Нет такой сохраненной игры"_t);
                } else if (!f && error == error_access_denied) {
                    // There, but not to be read: no permission, a folder, a FIFO.
                    field_message(19, "! Файл есть, но не открывается"_t);
                } else if (!f || !read_saved_game(*f, loaded)) {
                    // Far too big for a saved game, or not 21 numbers.
                    field_message(19, "! Файл испорчен, не читается"_t);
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
