// The saved-game loader on arbitrary files: read_saved_game either takes
// all 21 fields (and what it took writes and reads back the same) or
// refuses and leaves the state as it was; the load offer played with the
// same file either loads exactly that or shows its message and asks for
// the name again, never ending the program.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/cp866.h"
#include "base/text_file.h"
#include "fuzz_support.h"
#include "model/game_state.h"
#include "screens/saved_game_file.h"
#include "screens/screens.h"

using namespace kel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    GameState read_into;
    const auto before = saved_game_lines(read_into);
    TextFile f = TextFile::from_bytes(bytes);
    const bool ok = read_saved_game(f, read_into);
    if (!ok) {
        fuzz::check(saved_game_lines(read_into) == before, "a refused file changed the state");
    } else {
        TextFile again = TextFile::from_bytes([&] {
            std::string s;
            for (const auto& l : saved_game_lines(read_into)) s += l + "\r\n";
            return s;
        }());
        GameState round;
        fuzz::check(read_saved_game(again, round), "a written game does not read back");
        fuzz::check(saved_game_lines(round) == saved_game_lines(read_into), "a written game reads back changed");
    }

    fuzz::write_file("fuzz.sav", bytes);
    ScriptedBackend keys;
    keys.type("1").type("fuzz\r").enter();  // the second Enter gives up after a refusal
    auto out = fuzz::play(keys, [] { offer_load(); });
    fuzz::check(out.returned, "the load offer did not return");
    fuzz::check(game.prev_status == game.status, "prev_status not copied from status");
    if (ok) {
        fuzz::check(saved_game_lines(game) == saved_game_lines(read_into), "the load offer loaded something else");
        fuzz::check(keys.keys_left() == 1, "a readable game was not taken at once");
    } else {
        fuzz::check(saved_game_lines(game) == before, "a refused file changed the game");
        fuzz::check(keys.keys_left() == 0, "a refused file did not ask for the name again");
    }
    return 0;
}
