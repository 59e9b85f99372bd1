#include "model/game_state.h"

#include "base/catalogue.h"
#include "console/console.h"

namespace kel {

thread_local GameState game;

std::string start_status() { return padded("Деревня"_n, 11); }

GameState::GameState() : status(start_status()) {}

void wait_key_of(std::uint8_t a, std::uint8_t b) {
    game.last_key = 0;
    while (game.last_key != a && game.last_key != b) game.last_key = read_key();
}

void clamp_attitude(std::int32_t& attitude) {
    if (attitude > 100) attitude = 100;
    if (attitude < 0) attitude = 0;
}

}  // namespace kel
