#include "economy/status.h"

#include "base/cp866.h"
#include "model/game_state.h"

namespace kel {

std::string status_title(Quantity people) {
    std::string_view title = "Сам по себе"_k;
    if (people > 1) title = "Деревня    "_k;
    if (people > 55) title = "Поселок    "_k;
    if (people > 400) title = "Город      "_k;
    if (people > 1200) title = "Княжество  "_k;
    if (people > 5000) title = "Государство"_k;
    return std::string(title);
}

void update_status() {
    if (game.people < 1) game.people = 1;
    if (game.weed < 0) game.weed = 0;
    if (game.land < 0) game.land = 0;
    for (auto* attitude : {&game.relations, &game.punk_mood}) {
        if (*attitude > 100) *attitude = 100;
        if (*attitude < 0) *attitude = 0;
    }
    game.prev_status = game.status;
    game.status = status_title(game.people);
}

}  // namespace kel
