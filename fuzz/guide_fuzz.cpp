// The guide pager on arbitrary "kelvoran.txt" files, reached as a player
// does: the info menu, "9", then keys. A page holds at least one line, so
// with one key per line (and one more) the guide always comes back to the
// menu, whose "0" returns; Esc leaves it from the first page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/game_state.h"
#include "screens/screens.h"

using namespace kel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write_file("kelvoran.txt", bytes);
    std::size_t lines = 1;
    for (char c : bytes) lines += c == '\n' || c == '\r';

    {
        // Page after page to the end: spaces, with an extended key (F1)
        // among them, which turns a page like any other key.
        ScriptedBackend keys;
        keys.type("9");
        for (std::size_t i = 0; i <= lines; ++i) {
            if (i % 7 == 3)
                keys.f1();
            else
                keys.type(" ");
        }
        keys.type("0");
        auto out = fuzz::play(keys, [] { show_info_menu(); });
        fuzz::check(out.returned, "paging through the guide did not come back to the menu");
        fuzz::check(game.last_key == '0', "the menu returned on a key other than 0");
    }
    {
        // One page, then Esc (or, for a guide of one page, the menu eats
        // the space and the Esc), then 0.
        ScriptedBackend keys;
        keys.type("9 ").esc().type("0");
        auto out = fuzz::play(keys, [] { show_info_menu(); });
        fuzz::check(out.returned, "Esc in the guide did not come back to the menu");
        fuzz::check(keys.keys_left() == 0, "keys left after the guide and the menu");
    }
    return 0;
}
