#include "economy/status.h"

#include "base/catalogue.h"
#include "model/game_state.h"

namespace kel {

std::string status_title(Quantity people) {
    // Kept in Russian in the record and the hall of fame, and shown in the
    // edition's words (shown_text) in the same 11 cells.
    std::string_view title = "Сам по себе"_n;
    if (people > 1) title = "Деревня"_n;
    if (people > 55) title = "Поселок"_n;
    if (people > 400) title = "Город"_n;
    if (people > 1200) title = "Княжество"_n;
    if (people > 5000) title = "Государство"_n;
    return padded(title, status_width);
}

void update_status() {
    if (game.people < 1) game.people = 1;
    if (game.weed < 0) game.weed = 0;
    if (game.land < 0) game.land = 0;
    clamp_attitude(game.relations);
    clamp_attitude(game.punk_mood);
    game.prev_status = game.status;
    game.status = status_title(game.people);
}

}  // namespace kel
