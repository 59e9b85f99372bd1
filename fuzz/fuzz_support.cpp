#include "fuzz_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "blank_data.h"
#include "console/console.h"
#include "game/game_in_play.h"
#include "model/game_state.h"
#include "model/random.h"
#include "screens/screens.h"

namespace kel::fuzz {

namespace fs = std::filesystem;

namespace {

std::string g_scratch;

void remove_scratch() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    if (!g_scratch.empty()) fs::remove_all(g_scratch, ec);
}

// Every picture the game can draw, blank; a guide and speeches that are
// valid and empty of surprises.
void write_blank_data() {
    for (const auto& [name, bytes] : blank_data_files()) write_file(name, bytes);
}

}  // namespace

void enter_scratch_dir() {
    std::string tmpl = (fs::temp_directory_path() / "kelvoran-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) fail("cannot make a scratch directory");
    g_scratch = tmpl;
    fs::current_path(g_scratch);
    std::atexit(remove_scratch);
    write_blank_data();
}

void write_file(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write a scratch file");
}

std::optional<std::string> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Outcome play(ScriptedBackend& keys, const std::function<void()>& piece, std::uint32_t seed) {
    // A waiting field gives up after a second of virtual time with no keys left.
    keys.idle_limit_us = 1000000;
    SeededRandom random(seed);
    GameInPlay in_play(keys, random);
    Outcome out;
    try {
        piece();
        out.returned = true;
    } catch (const ProgramEnd& end) { out.end = end; } catch (const ScriptExhausted&) {
        out.script_ran_dry = true;
    }
    // The cursor can never leave the page.
    const int col = where_x(), row = where_y();
    check(col >= 1 && col <= screen_cols && row >= 1 && row <= screen_rows, "cursor off the page");
    return out;
}

}  // namespace kel::fuzz
