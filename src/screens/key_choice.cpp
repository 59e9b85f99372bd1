/*
 * Clears game.last_key before reading, so an earlier answer cannot pass for this one.
 */
#include "screens/key_choice.h"

#include "console/console.h"
#include "model/game_state.h"

namespace kel {

void wait_key_of(std::uint8_t a, std::uint8_t b) {
    game.last_key = 0;
    while (game.last_key != a && game.last_key != b) game.last_key = read_key();
}

}  // namespace kel
