// One game played on a thread. A game is its record (`game`), its console
// page with the ANSI renderer's state, its generator and the folder of its
// files. The record, the console and the renderer are the thread's own, so
// games on several threads run side by side; the generator and the folder
// are handed in.
#pragma once
#include <optional>
#include <string>

#include "base/text_file.h"
#include "console/console.h"
#include "model/random.h"

namespace kel {

// While it lives, the game code on this thread draws from `random` and
// plays on `backend`, with its files in `folder` (none: the current
// directory). It starts the game afresh: the start values of the record, a
// blank page on the backend, the renderer reset.
class GameInPlay {
public:
    GameInPlay(Backend& backend, Random& random, std::optional<std::string> folder = std::nullopt);
    GameInPlay(const GameInPlay&) = delete;
    GameInPlay& operator=(const GameInPlay&) = delete;

private:
    RandomInUse random_;
    std::optional<DataFolderInUse> folder_;
};

}  // namespace kel
