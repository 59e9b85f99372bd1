#include "economy/new_year_address.h"

#include <cstdint>
#include <string>

#include "base/catalogue.h"
#include "base/folders.h"
#include "base/text_file.h"
#include "console/console.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/upkeep.h"

namespace kel {

namespace {

constexpr std::string_view speech_header = "===";

// The neighbours' speech for their attitude. Each block of the file is a
// "===" line, a line with the attitude it is for, and the speech up to the
// next "===". The header that ends a printed speech is swallowed by the
// printing, so the block after a printed one is never picked.
void festive_address(int& row) {
    TextFile speeches = TextFile::open(edition_file("rech.dat"));
    ++row;
    write_at(40, row, "Праздничное обращение соседей:"_t);
    bool selected = false;
    std::int32_t value = 0;
    while (!speeches.eof()) {
        speeches.read_line(game.line_buf);
        if (game.line_buf == speech_header) {
            value = speeches.read_int();
            selected = true;
        }
        if (selected && value == game.relations) {
            do {
                ++row;
                speeches.read_line(game.line_buf);
                if (game.line_buf != speech_header) write_at(43, row, game.line_buf);
            } while (game.line_buf != speech_header && !speeches.eof());
            selected = false;
        }
    }
}

void gift(int& row) {
    std::int32_t g = 5 * random_below(5);
    if (g == 0) g = 1;
    write_at(40, row, "Дед мороз положил под елку "_t);
    write_count(g, "т конопли."_p);
    game.weed += g;
    row += 2;
}

void father_frost_story(int& row) {
    write_at(35, 6, "Дед мороз нихрена ничего не принес, скурил"_t);
    write_at(35, 7, "всю дурь, сказал \"Ты уже большой, и нехрен"_t);
    write_at(35, 8, "верить в дедов морозов!\", рыгнул на прощание"_t);
    write_at(35, 9, "и свалил на оленях."_t);
    game.weed -= 2;
    row += 5;
}

void status_lines(int& row) {
    if (game.status != game.prev_status) {
        write_at(40, row, "! Новый статус !!!!!!!"_t);
        ++row;
    }
    write_at(40, row, "Статус вашей тусовки: "_t);
    write_str(shown_text(game.status));
    ++row;
}

void vodka_from_neighbours() {
    if (game.relations >= 90)
        game.bottles += 10;
    else if (game.relations >= 80)
        game.bottles += 5;
    else if (game.relations >= 70)
        game.bottles += 2;
}

void yearly_upkeep() {
    if (game.has_punks == 1) game.weed -= game.punk_upkeep;
    if (game.has_rat_squad == 1) game.weed -= rat_squad_upkeep;
    if (game.has_agri_minister == 1) game.weed -= agri_minister_upkeep;
    if (game.has_protection == 1) game.bottles -= protection_upkeep;
    if (game.has_culture_minister == 1) game.weed -= culture_minister_upkeep;
}

}  // namespace

void new_year_address() {
    int row = 6;
    if (game.year < 8) gift(row);
    if (game.year == 8) father_frost_story(row);
    status_lines(row);
    if (game.year > 3) festive_address(row);
    vodka_from_neighbours();
    yearly_upkeep();
    if (game.bottles < 0) game.bottles = 0;
    if (game.weed < 0) game.weed = 0;
}

}  // namespace kel
