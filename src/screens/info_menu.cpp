/*
 * Runs the info menu and its screens: a comparison with the neighbours, the extra expenses, and a
 * paged guide read from a text file. The menu calls one screen per key and draws itself again when
 * that screen returns, since each screen draws over it and waits for its own key. The menu and the
 * guide keep their keys in game.last_key, and the guide also uses game.line_buf as its working
 * line.
 */
#include "base/catalogue.h"
#include "base/folders.h"
#include "base/text_file.h"
#include "console/console.h"
#include "console/keys.h"
#include "model/game_state.h"
#include "model/upkeep.h"
#include "screens/screens.h"

namespace kel {

namespace {

// In the guide a line equal to one of these markers ends a page and picks the look of the next:
// the backdrop picture with text from column 5, or a cleared screen with text from column 1.
constexpr std::string_view backdrop_marker = "\x04";
constexpr std::string_view plain_marker = " \x04";

// Each bound belongs to the lower band: 10 still gives the first phrase, 11 the second. Outside 0
// to 100 the result is empty, and the report shows its label alone.
std::string_view attitude_word(std::int32_t relations) {
    if (relations < 0 || relations > 100) return {};
    if (relations <= 10) return "Пасть порву!!!"_t;
    if (relations <= 20) return "Очень хреновое"_t;
    if (relations <= 30) return "Хреновое!"_t;
    if (relations <= 40) return "Холодное"_t;
    if (relations <= 60) return "Нормальное"_t;
    if (relations <= 75) return "Дружеское"_t;
    return "Братаны!!!"_t;
}

void intelligence_report() {
    show_text_screen("book.asc");
    write_at(10, 5, "Наша тусовка:"_t);
    write_number_line(15, 7, "Людей - "_t, game.people, "чел."_p);
    write_number_line(15, 8, "Земли - "_t, game.land, "га."_p);
    write_number_line(15, 9, "Травки - "_t, game.weed, "т."_p);
    write_number_line(15, 10, "Валюты - "_t, game.bottles, " бутылок"_p);
    write_at(47, 5, "Соседняя тусовка:"_t);
    write_number_line(44, 7, "Людей - "_t, game.nb_people, "чел. (все алкаши)"_p);
    write_number_line(44, 8, "Земли - "_t, game.nb_land, "га."_p);
    write_number_line(44, 9, "Жидкой валюты - "_t, game.nb_bottles, " бутылок."_p);
    write_at(44, 11, "Отношение к нам: "_t);
    write_str(attitude_word(game.relations));
    read_key();
}

void expenses() {
    show_text_screen("rashod.asc");
    // A row each, from row 5 down, for whoever is hired.
    const struct {
        std::uint8_t hired;
        std::string_view what;
        Quantity cost;
        CountedText unit;
    } lines[] = {
        {game.has_punks, "Расходы на панков: "_t, game.punk_upkeep, "т"_p},
        {game.has_rat_squad, "Отряд борьбы с крысом: "_t, rat_squad_upkeep, "т"_p},
        {game.has_agri_minister, "Министр с\\х: "_t, agri_minister_upkeep, "т"_p},
        {game.has_protection, "\"Крыша\" от ментов: "_t, protection_upkeep, " бут. водки"_p},
        {game.has_culture_minister, "Министр культуры: "_t, culture_minister_upkeep, "т."_p},
    };
    int row = 5;
    for (const auto& line : lines) {
        if (line.hired == 1) {
            write_at(9, row, line.what);
            write_count(line.cost, line.unit);
        }
        // Moves on for those not hired too, so each expense keeps its own row, with gaps between:
        // the culture minister's is row 9 whoever else is hired.
        ++row;
    }
    read_key();
}

bool is_marker(const std::string& line) { return line == backdrop_marker || line == plain_marker; }

void guide() {
    auto file = TextFile::open(edition_file("kelvoran.txt"));
    // Stands in for a marker just read, so that the first page gets the backdrop.
    game.line_buf = std::string(backdrop_marker);
    for (;;) {
        // Ends the guide after its last page, and keeps a file that closes with a marker from
        // showing an empty one.
        if (file.eof()) return;
        int col = 1;
        if (game.line_buf == backdrop_marker) {
            show_text_screen("readme.asc");
            col = 5;
        } else {
            clear_screen();
        }
        // On a plain page the marker is still in the buffer, and the loop below would stop before
        // reading a line.
        game.line_buf.clear();
        int row = 5;
        while (!is_marker(game.line_buf) && !file.eof()) {
            game.line_buf = file.read_line();
            goto_xy(col, row);
            ++row;
            if (!is_marker(game.line_buf)) write_str(game.line_buf);
        }
        game.last_key = read_key();
        // A zero announces an extended key whose code follows; left unread, that code would turn
        // the next page by itself.
        if (game.last_key == 0) game.last_key = read_key();
        if (game.last_key == key_esc) return;
    }
}

}  // namespace

void show_info_menu() {
    for (;;) {
        show_text_screen("papirus.asc");
        write_at(24, 6, "1 - Разведданные"_t);
        write_at(24, 7, "2 - Дополнительные расходы"_t);
        write_at(24, 18, "9 - Read Me (инфо о игре)"_t);
        game.last_key = read_key();
        switch (game.last_key) {
            case '1': intelligence_report(); break;
            case '2': expenses(); break;
            case '9': guide(); break;
            case '0': return;
            default: break;
        }
    }
}

}  // namespace kel
