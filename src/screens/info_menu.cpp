#include "base/cp866.h"
#include "base/text_file.h"
#include "console/console.h"
#include "model/game_state.h"
#include "screens/screens.h"

namespace kel {

namespace {

constexpr std::string_view backdrop_marker = "\x04";
constexpr std::string_view plain_marker = " \x04";

std::string_view attitude_word(std::int32_t relations) {
    if (relations < 0 || relations > 100) return {};
    if (relations <= 10) return "Пасть порву!!!"_k;
    if (relations <= 20) return "Очень хреновое"_k;
    if (relations <= 30) return "Хреновое!"_k;
    if (relations <= 40) return "Холодное"_k;
    if (relations <= 60) return "Нормальное"_k;
    if (relations <= 75) return "Дружеское"_k;
    return "Братаны!!!"_k;
}

void intelligence_report() {
    show_text_screen("book.asc");
    write_at(10, 5, "Наша тусовка:"_k);
    write_at(15, 7, "Людей - "_k);
    write_num(game.people);
    write_str("чел."_k);
    write_at(15, 8, "Земли - "_k);
    write_num(game.land);
    write_str("га."_k);
    write_at(15, 9, "Травки - "_k);
    write_num(game.weed);
    write_str("т."_k);
    write_at(15, 10, "Валюты - "_k);
    write_num(game.bottles);
    write_str(" бутылок"_k);
    write_at(47, 5, "Соседняя тусовка:"_k);
    write_at(44, 7, "Людей - "_k);
    write_num(game.nb_people);
    write_str("чел. (все алкаши)"_k);
    write_at(44, 8, "Земли - "_k);
    write_num(game.nb_land);
    write_str("га."_k);
    write_at(44, 9, "Жидкой валюты - "_k);
    write_num(game.nb_bottles);
    write_str(" бутылок."_k);
    write_at(44, 11, "Отношение к нам: "_k);
    write_str(attitude_word(game.relations));
    read_key();
}

void expenses() {
    show_text_screen("rashod.asc");
    if (game.has_punks == 1) {
        write_at(9, 5, "Расходы на панков: "_k);
        write_num(game.punk_upkeep);
        write_str("т"_k);
    }
    if (game.has_rat_squad == 1) write_at(9, 6, "Отряд борьбы с крысом: 20т"_k);
    if (game.has_agri_minister == 1) write_at(9, 7, "Министр с\\х: 2т"_k);
    if (game.has_protection == 1) write_at(9, 8, "\"Крыша\" от ментов: 3 бут. водки"_k);
    if (game.has_culture_minister == 1) write_at(9, 9, "Министр культуры: 3т."_k);
    read_key();
}

bool is_marker(const std::string& line) { return line == backdrop_marker || line == plain_marker; }

void guide() {
    auto file = TextFile::open("kelvoran.txt");
    game.line_buf = std::string(backdrop_marker);
    for (;;) {
        if (file.eof()) return;
        int col = 1;
        if (game.line_buf == backdrop_marker) {
            show_text_screen("readme.asc");
            col = 5;
        } else {
            clear_screen();
        }
        game.line_buf.clear();
        int row = 5;
        while (!is_marker(game.line_buf) && !file.eof()) {
            game.line_buf = file.read_line();
            goto_xy(col, row);
            ++row;
            if (!is_marker(game.line_buf)) write_str(game.line_buf);
        }
        game.last_key = read_key();
        if (game.last_key == 0) game.last_key = read_key();
        if (game.last_key == 27) return;
    }
}

}  // namespace

void show_info_menu() {
    for (;;) {
        show_text_screen("papirus.asc");
        write_at(24, 6, "1 - Разведданные"_k);
        write_at(24, 7, "2 - Дополнительные расходы"_k);
        write_at(24, 18, "9 - Read Me (инфо о игре)"_k);
        game.last_key = read_key();
        switch (game.last_key) {
            case '1':
                intelligence_report();
                break;
            case '2':
                expenses();
                break;
            case '9':
                guide();
                break;
            case '0':
                return;
            default:
                break;
        }
    }
}

}  // namespace kel
