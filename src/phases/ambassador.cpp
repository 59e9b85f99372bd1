#include "phases/ambassador.h"

#include <cstdint>

#include "base/catalogue.h"
#include "base/wrap.h"
#include "console/console.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/key_choice.h"
#include "screens/screens.h"

namespace kel {

void ambassador_phase() {
    if (game.year <= 4) return;
    if (game.year >= 28) return;
    if (game.season != 3) return;
    // The neighbours come only when they have under two hectares a head
    // (the product wraps on 32 bits like every quantity).
    if (game.nb_people * 2 <= game.nb_land) return;
    if (random_below(7) != 1) return;
    note_phase("ambassador_phase");

    show_text_screen("give.asc");
    const std::int32_t asked = random_below(15) + 5;
    write_at(5, 3, "С соседних земель прибыл посол с... с посланием:"_t);
    write_at(5, 5, "Чуваки! У нас напряг с землей. Не подгоните"_t);
    write_at(5, 6, "по-братски гектарчиков "_t);
    write_num(asked);
    write_str(" ?"_t);
    write_at(10, 8, "[1] - Ну чтож, пожертвуем..."_t);
    write_at(10, 9, "[0] - Не, самим мало!"_t);
    wait_key_of('1', '0');

    if (game.last_key == '1') {
        write_at(1, 11, "В знак благодарности соседи"_t);
        write_at(1, 12, "прислали нам ящик водки"_t);
        // The land is handed over whatever it leaves us.
        game.bottles += 20;
        game.land -= asked;
        game.relations += 35;
        game.nb_land += asked;
    } else {
        write_at(1, 11, "Синяки сильно обиделись. Политические"_t);
        write_at(1, 12, "отношения немного ухудшились"_t);
        if (game.relations >= 15)
            game.relations -= 25;
        else
            game.relations = 0;
    }
    read_key();
}

}  // namespace kel
