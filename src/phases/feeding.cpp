#include "phases/feeding.h"

#include "base/catalogue.h"
#include "console/colors.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel {

namespace {

void draw_feeding_screen() {
    set_colors(dark_grey, light_grey);
    show_text_screen("man.asc");
    goto_xy(57, 3);
    write_num(game.people);
    write_padded("чел."_p(game.people.value()), 8);
    goto_xy(56, 6);
    write_num(game.weed);
    write_padded("т."_p(game.weed.value()), 6);
    goto_xy(56, 9);
    write_num(game.land);
    write_padded("га."_p(game.land.value()), 7);
    if (game.year == 1) {
        draw_box(52, 16, 25, 2);
        write_at(55, 17, "* Нормальное кол-во"_t);
        write_at(57, 18, "1т на человека."_t);
    }
    draw_box(42, 12, 35, 2);
}

// The two warnings that let the player insist: true when "1" was pressed.
bool confirm(Text warning) {
    // Padded to its room, the question it replaces: nothing of it stays.
    write_padded_at(44, 13, warning);
    write_at(44, 14, "Продолжить? [1]-Да / [0]-Нет"_t);
    game.last_key = read_key();
    return game.last_key == '1';
}

// Begging the neighbours for food; their answer depends on the relations.
void ask_neighbours() {
    show_text_screen("give.asc");
    write_at(10, 2, "Наш пипл не удовлетворен количеством хавчика."_t);
    write_at(10, 3, "Можно попробовать попросить жратвы у соседей."_t);
    write_at(15, 4, "[1] - Чуваки! Пожрать не найдется?..."_t);
    write_at(15, 5, "[0] - Фигня-война! Сами прорвемся."_t);
    game.last_key = read_key();
    if (game.last_key != '1') return;
    goto_xy(20, 7);
    if (game.relations > random_below(100)) {
        write_str("Ответ соседей: \"Ладно! Грузите апельсины бочками!\""_t);
        game.food_given = game.people;
        game.relations -= 10;
    } else {
        write_str("Ответ соседей: \"Не, обломитесь!\""_t);
    }
    read_key();
}

}  // namespace

void feeding_phase() {
    if (game.season != 1) return;
    note_phase("feeding_phase");
    bool accepted = false;
    while (!accepted) {
        draw_feeding_screen();
        accepted = true;
        write_at(44, 13, "? Сколько конопли отдать народу ?"_t);
        input_number(55, 14, 6, game.food_given);
        goto_xy(44, 13);
        // Every check looks at the amount typed, whatever the ones before
        // it found; a failing check only rejects the pass.
        if (game.food_given > game.weed) {
            write_str("! И где мы возьмем столько плана?!"_t);
            write_ln();
            read_key();
            accepted = false;
        }
        if (game.food_given < 0) accepted = false;
        const Quantity left = game.weed - game.food_given;
        if (left < game.land - game.people && left < game.people) {
            if (!confirm("! Маловато остается на посадку!"_t)) accepted = false;
        }
        if (game.food_given * 3 < game.people * 2) {
            if (confirm("Мало хавчика. Народ не одобрит!"_t))
                ask_neighbours();
            else
                accepted = false;
        }
        // A refused pass changes no stock, so with a negative stock no
        // amount can ever pass (none is both 0 or more and within it):
        // after showing the player why once, nothing is handed out.
        if (!accepted && game.weed < 0) {
            game.food_given = 0;
            return;
        }
    }
    game.weed -= game.food_given;
}

}  // namespace kel
