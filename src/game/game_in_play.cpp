#include "game/game_in_play.h"

#include "model/game_state.h"
#include "screens/screens.h"

namespace kel {

GameInPlay::GameInPlay(Backend& backend, Random& random) : random_(random) {
    attach_console(&backend);
    reset_ansi_state();
    game = GameState{};
}

}  // namespace kel
