// Shared set-up of the fuzz targets: every target runs in a scratch
// directory of its own holding blank pictures (so the screens it reaches
// draw nothing and cost nothing), and plays its piece of the game on a
// scripted keyboard whose idle limit is short, so that a field left
// waiting ends the run at once instead of after an hour of virtual time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/program.h"
#include "frontends/scripted/scripted_backend.h"

namespace kel::fuzz {

// Makes a fresh scratch directory current and fills it with the blank data
// files; removed again when the process exits.
void enter_scratch_dir();

void write_file(const std::string& name, std::string_view bytes);
std::optional<std::string> read_file(const std::string& name);

// How a piece of the game ended.
struct Outcome {
    bool returned = false;          // the piece returned normally
    bool script_ran_dry = false;    // it still wanted keys
    std::optional<ProgramEnd> end;  // the program ended
};

// A fresh console on the backend, fresh game state and renderer state,
// the generator seeded; then the piece.
Outcome play(ScriptedBackend& keys, const std::function<void()>& piece, std::uint32_t seed = 1);

// A broken invariant: prints what and aborts, so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}
inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

}  // namespace kel::fuzz
