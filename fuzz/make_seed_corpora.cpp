// Lays out the seed corpora of the fuzz targets in a build directory:
// the shipped data files that each reader takes (whatever of them exists
// at the time), the hand-made seeds, and saved games written by the
// game's own writer.
//   make_seed_corpora DATA_DIR SEEDS_DIR OUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_tap.h"
#include "model/game_state.h"
#include "screens/saved_game_file.h"

using namespace kel;
namespace fs = std::filesystem;

namespace {

void copy_into(const fs::path& from, const fs::path& dir) {
    std::error_code ec;
    if (fs::is_regular_file(from, ec))
        fs::copy_file(from, dir / from.filename(), fs::copy_options::overwrite_existing, ec);
}

void copy_dir_into(const fs::path& from, const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return;
    for (const auto& e : fs::directory_iterator(from)) copy_into(e.path(), dir);
}

void write_save(const fs::path& dir, const std::string& name, const GameState& s) {
    if (int e = write_text_file((dir / name).string(), saved_game_lines(s)))
        std::fprintf(stderr, "cannot write %s: error %d\n", name.c_str(), e);
}

// Recordings as large as the reader takes, each of the entries densest
// in memory: the recording target reads them under a memory limit.
void write_large_recordings(const fs::path& dir) {
    fs::create_directories(dir);
    const std::string head = "kelvoran recording 1\nedition ru\nseed 5\n";
    const std::size_t room = 8 * 1024 * 1024 - head.size() - 8;
    auto write = [&](const std::string& name, const std::string& body) {
        std::FILE* f = std::fopen((dir / name).string().c_str(), "wb");
        const std::string text = head + body;
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
    };
    auto line_of = [&](const std::string& token) {
        std::string body = "in";
        while (body.size() + token.size() + 2 < room) body += " " + token;
        return body + "\n";
    };
    write("polls.rec", line_of("y"));
    write("keys.rec", line_of("k1"));
    std::string words = "data";
    while (words.size() + 4 < room) words += " x";
    write("words.rec", words + "\n");
    std::string reads;
    const std::string read = "read s 0 =" + std::string(60000, 'x') + "\n";
    while (reads.size() + read.size() < room) reads += read;
    write("reads.rec", reads);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATA_DIR SEEDS_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path data = argv[1], seeds = argv[2], out = argv[3];
    const std::vector<std::string> targets = {"ansi",   "text_file", "saved_game",   "scores",
                                              "speech", "guide",     "input_fields", "recording"};
    for (const auto& t : targets) {
        fs::create_directories(out / t);
        copy_dir_into(seeds / t, out / t);
    }

    std::error_code ec;
    if (fs::is_directory(data, ec)) {
        for (const auto& e : fs::directory_iterator(data)) {
            const auto& p = e.path();
            const auto ext = p.extension().string();
            if (ext == ".ans") copy_into(p, out / "ansi");
            if (p.filename() == "kelvoran.txt") copy_into(p, out / "guide");
            if (p.filename() == "rech.dat") copy_into(p, out / "speech");
            if (p.filename() == "scores") copy_into(p, out / "scores");
            // Every text file of the game feeds the line and number reader.
            if (ext == ".asc" || ext == ".txt" || ext == ".dat" || p.filename() == "scores")
                copy_into(p, out / "text_file");
        }
    }

    // The recordings of the regression suite beside the data files.
    if (fs::is_directory(data / ".." / "tests" / "recorded_reigns", ec))
        for (const auto& e : fs::directory_iterator(data / ".." / "tests" / "recorded_reigns"))
            if (e.path().extension() == ".rec") copy_into(e.path(), out / "recording");

    write_large_recordings(out / "recording_large");

    GameState start;
    write_save(out / "saved_game", "start.sav", start);
    GameState odd;
    odd.year = 255;
    odd.season = 4;
    odd.has_punks = 1;
    odd.people = 70000;
    odd.weed = -5;
    odd.bottles = 2147483647;
    odd.nb_bottles = -2147483647 - 1;
    odd.relations = -12;
    odd.punk_mood = 130;
    odd.punk_upkeep = 7;
    write_save(out / "saved_game", "odd.sav", odd);
    copy_into(out / "saved_game" / "odd.sav", out / "text_file");
    return 0;
}
