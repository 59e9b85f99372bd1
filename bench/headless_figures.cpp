// Whole reigns played in-process at full speed: a headless player on a
// virtual clock, so the waits cost nothing and only the game's own work
// (pictures read from their files, the screens, the rules) is timed.
#include <unistd.h>

#include <stdexcept>

#include "bench.h"
#include "console/console.h"
#include "console/keys.h"
#include "frontends/scripted/headless_player.h"
#include "game/season.h"
#include "phases/phase_trace.h"

namespace kel::bench {

namespace {

// Types digits, Enter, the answers 1 and 0 and spaces, a fraction of a
// second apart on the virtual clock; never Esc, so a reign lasts until the
// people, old age or the hall of fame end it.
const HeadlessPlayer::KeyMix typed_keys{
    {
        {40, "0123456789"},
        {25, {key_enter}},
        {15, "1"},
        {10, "0"},
        {10, " "},
    },
    300000,
};

}  // namespace

Figures headless_figures(const Settings& s) {
    GameFolder folder(s.data_dir);
    // The game reads a data file afresh while it is new (changed in the
    // last second or two); an installed game's files are older than that.
    sleep(2);
    char old_dir[4096];
    if (!getcwd(old_dir, sizeof old_dir) || chdir(folder.path().c_str()) != 0)
        throw std::runtime_error("cannot enter the game folder");
    long seasons = 0;
    on_turn_started = [&] { ++seasons; };
    const double t0 = now_seconds();
    double t = t0;
    for (std::uint32_t reign = 1; t - t0 < s.seconds / 2 || reign < 20; ++reign) {
        HeadlessPlayer player(reign, typed_keys);
        const ProgramEnd end = run_program(player, reign);
        if (end.code != 0) throw std::runtime_error("a headless reign ended with " + std::to_string(end.code));
        t = now_seconds();
    }
    on_turn_started = nullptr;
    if (chdir(old_dir) != 0) throw std::runtime_error("cannot leave the game folder");
    const double rate = static_cast<double>(seasons) / (t - t0);
    return {{"headless_seasons_per_second", rate, "seasons/s", 0, rate >= 10000, ">= 10000"}};
}

}  // namespace kel::bench
