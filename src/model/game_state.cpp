#include "model/game_state.h"

#include "base/cp866.h"

namespace kel {

thread_local GameState game;

std::string start_status() { return std::string("Деревня    "_k); }

GameState::GameState() : status(start_status()) {}

void clamp_attitude(std::int32_t& attitude) {
    if (attitude > 100) attitude = 100;
    if (attitude < 0) attitude = 0;
}

}  // namespace kel
