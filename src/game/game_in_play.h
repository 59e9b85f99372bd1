// One game played on a thread. A game is its record (`game`), its console
// page with the ANSI renderer's state, its generator and the folder of its
// files. The record, the console and the renderer are the thread's own, so
// games on several threads run side by side; the generator is handed in,
// and the folder is the current directory unless a DataFolderInUse
// (base/folders.h) names another for the thread.
#pragma once

#include "base/file_cache.h"
#include "base/folders.h"
#include "console/console.h"
#include "model/random.h"

namespace kel {

// While it lives, the game code on this thread draws from `random` and
// plays on `backend`. It starts the game afresh: the start values of the
// record, a blank page on the backend, the renderer reset.
class GameInPlay {
public:
    GameInPlay(Backend& backend, Random& random);
    GameInPlay(const GameInPlay&) = delete;
    GameInPlay& operator=(const GameInPlay&) = delete;

private:
    RandomInUse random_;
    DataFilesHeldForGame files_;
};

}  // namespace kel
