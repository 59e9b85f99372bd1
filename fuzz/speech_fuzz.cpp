// The speech reader of "rech.dat" on arbitrary files, through the New Year
// address that reads it. It may stop the program only with error 106 (a
// value line that is no number); otherwise it returns with the stocks
// brought back to 0 or more, whatever the file held.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text_file.h"
#include "economy/new_year_address.h"
#include "fuzz_support.h"
#include "model/game_state.h"

using namespace kel;

namespace {

// The attitude of the file's first block, so that its speech is printed.
std::int32_t first_block_value(const std::string& bytes) {
    TextFile f = TextFile::from_bytes(bytes);
    while (!f.eof())
        if (f.read_line() == "===") return f.try_read_int().value_or(50);
    return 50;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write_file("rech.dat", bytes);
    const std::int32_t relations = size % 2 ? first_block_value(bytes) : static_cast<std::int32_t>(size % 101);
    constexpr std::uint8_t years[] = {4, 8, 9, 50};
    const std::uint8_t year = years[size / 2 % 4];

    ScriptedBackend keys;
    auto out = fuzz::play(keys, [&] {
        game.year = year;
        game.relations = relations;
        game.weed = 3;
        game.has_punks = 1;
        game.punk_upkeep = 2;
        new_year_address();
    });
    fuzz::check(!out.script_ran_dry, "the address asked for a key");
    if (out.end) {
        fuzz::check(out.end->code == 106, "the address stopped with an error other than 106");
        return 0;
    }
    fuzz::check(out.returned, "the address did not return");
    fuzz::check(game.weed >= 0 && game.bottles >= 0, "a stock left below 0");
    return 0;
}
