#include "game/game_in_play.h"

#include "model/game_state.h"
#include "screens/screens.h"

namespace kel {

// On a virtual clock the data files are taken as they stand for the game.
GameInPlay::GameInPlay(Backend& backend, Random& random) : random_(random), files_(backend.clock_is_virtual()) {
    attach_console(&backend);
    reset_ansi_state();
    game = GameState{};
}

}  // namespace kel
