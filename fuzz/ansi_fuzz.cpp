// The ANSI renderer on arbitrary files. The only way it may stop the
// program is the read past the end (error 100): an empty file, or an ESC
// as the last byte (the byte after ESC is taken unexamined).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "screens/screens.h"

using namespace kel;

namespace {

bool reads_past_the_end(const std::string& d) {
    if (d.empty()) return true;
    std::size_t i = 0;
    while (i < d.size()) {
        if (static_cast<unsigned char>(d[i]) == 27) {
            if (i + 1 >= d.size()) return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write_file("fuzz.ans", bytes);
    ScriptedBackend keys;
    // Twice in a row: bold, blink and the saved position carry over.
    auto out = fuzz::play(keys, [] {
        show_ansi_screen("fuzz.ans");
        show_ansi_screen("fuzz");
    });
    fuzz::check(!out.script_ran_dry, "the renderer asked for a key");
    if (reads_past_the_end(bytes)) {
        fuzz::check(out.end && out.end->code == 100 && !out.end->report.empty(),
                    "a read past the end is not run-time error 100");
    } else {
        fuzz::check(out.returned, "the renderer ended the program on a readable file");
    }
    return 0;
}
