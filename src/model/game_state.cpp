/*
 * Holds each thread's game record, pads the title it starts with, and bounds an attitude to
 * 0..100.
 */
#include "model/game_state.h"

#include "base/catalogue.h"

namespace kel {

thread_local GameState game;

std::string start_status() { return padded("Деревня"_n, 11); }

GameState::GameState() : status(start_status()) {}

void clamp_attitude(std::int32_t& attitude) {
    if (attitude > 100) attitude = 100;
    if (attitude < 0) attitude = 0;
}

}  // namespace kel
