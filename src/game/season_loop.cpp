#include "base/atomic_write.h"
#include "console/colors.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/toolkit.h"
#include "economy/neighbours.h"
#include "game/game_in_play.h"
#include "game/season.h"
#include "model/game_state.h"
#include "model/random.h"
#include "screens/end_notes.h"
#include "screens/screens.h"

namespace kel {

namespace {

// Start-up and the season loop of the game in play on this thread (see
// GameInPlay); ends by throwing ProgramEnd. Inside run_program's own
// frame: every reign's end unwinds one frame fewer.
[[noreturn, gnu::always_inline]] inline void run_game() {
    // What writers killed before their rename left in the game folder.
    remove_stale_temporaries();
    init_console_toolkit();
    game = GameState{};

    set_colors(green, black);
    show_text_screen("kelvoran.asc");
    read_key();
    set_colors(dark_grey, light_grey);

    offer_load();

    while (game.last_key != key_esc) {
        if (game.season == 1) update_neighbours();
        play_season_turn();
        advance_season();
    }
    // Esc at a question (or at the start): the reign is over at the
    // season's end, nothing saved, no place in the hall of fame; the
    // player is told so.
    note_reign_end(ReignEnd::left);
    end_program(0);
}

}  // namespace

void advance_season() {
    ++game.season;
    if (game.season > 4) {
        game.season = 1;
        ++game.year;
    }
}

ProgramEnd run_program(Backend& backend, Random& random) {
    GameInPlay in_play(backend, random);
    try {
        run_game();
    } catch (ProgramEnd& end) {
        // A signal (Ctrl-C, a closed window) cut the game off.
        if (end.report.empty() && end.code > 128) note_interrupted(end.code - 128);
        end.notes = std::move(game.end_notes);
        return end;
    }
}

// A seed of 0 is used as given; only an absent one falls back on the clock.
ProgramEnd run_program(Backend& backend, std::optional<std::uint32_t> seed) {
    // The generator is seeded once, as the game starts.
    SeededRandom random(seed ? *seed : clock_seed());
    return run_program(backend, random);
}

}  // namespace kel
