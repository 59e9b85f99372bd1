// Puts a game together: the front end the options ask for, the game's
// folder (the current directory), the game played on it, and the process's
// exit status.
#pragma once

#include "app/start_options.h"

namespace kel::app {

// Plays one game as the options ask; returns the exit status (or ends the
// process by the signal that ended the game, once the terminal is given
// back).
int start_game(const StartOptions& options);

}  // namespace kel::app
