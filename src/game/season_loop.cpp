#include "base/text_file.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "economy/neighbours.h"
#include "game/season.h"
#include "model/game_state.h"
#include "model/random.h"
#include "screens/screens.h"

namespace kel {

namespace {
std::optional<std::uint32_t> g_fixed_seed;
}

void run_game() {
    // What writers killed before their rename left in the game folder.
    remove_stale_temporaries();
    init_console_toolkit();
    if (g_fixed_seed)
        seed_random(*g_fixed_seed);
    else
        seed_random_from_clock();
    game = GameState{};

    set_colors(2, 0);
    show_text_screen("kelvoran.asc");
    read_key();
    set_colors(8, 7);

    offer_load();

    while (game.last_key != 27) {
        if (game.season == 1) update_neighbours();
        play_season_turn();
        advance_season();
    }
    end_program(0);
}

void advance_season() {
    ++game.season;
    if (game.season > 4) {
        game.season = 1;
        ++game.year;
    }
}

ProgramEnd run_program(Backend& backend, std::optional<std::uint32_t> seed) {
    attach_console(&backend);
    reset_ansi_state();
    g_fixed_seed = seed;
    try {
        run_game();
    } catch (const ProgramEnd& end) {
        return end;
    }
}

}  // namespace kel
