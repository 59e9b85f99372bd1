#include "game/kept_files.h"

#include <string>

#include "base/cp866.h"
#include "base/program.h"
#include "base/text_file.h"
#include "console/toolkit.h"
#include "model/game_state.h"
#include "screens/saved_game_file.h"
#include "screens/scores_file.h"

namespace kel {

namespace {

// Reading a list that is no list stops the game with a run-time error.
std::optional<ScoreList> scores_of(std::string bytes) {
    try {
        auto file = TextFile::from_bytes(std::move(bytes));
        return read_scores(file);
    } catch (const ProgramEnd&) { return std::nullopt; }
}

}  // namespace

std::optional<std::string> merged_scores_file(std::string stored, std::string before, std::string after) {
    const auto s = scores_of(std::move(stored)), b = scores_of(std::move(before)), a = scores_of(std::move(after));
    if (!s || !b || !a) return std::nullopt;
    // As the game writes a file: each line ended by CR LF.
    std::string out;
    for (const auto& line : score_lines(merge_scores(*s, *b, *a))) out += line + "\r\n";
    return out;
}

std::optional<std::string> kept_save_file_name(std::string_view file_name) {
    constexpr std::string_view ext = ".sav";
    if (file_name.size() < ext.size()) return std::nullopt;
    const std::string_view stem = file_name.substr(0, file_name.size() - ext.size());
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const char c = file_name[stem.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != ext[i]) return std::nullopt;
    }
    // The name typed, character by character, as the field takes it.
    std::string typed;
    for (std::size_t i = 0; i < stem.size();) {
        const long u = decode_utf8(stem.data(), stem.size(), i);
        const int b = u < 0 ? -1 : cp866_from_unicode(static_cast<char32_t>(u));
        if (b < 0 || !text_field_takes(static_cast<std::uint8_t>(b))) return std::nullopt;
        typed += static_cast<char>(b);
    }
    if (typed.size() > save_name_length || !is_plain_save_name(typed)) return std::nullopt;
    // The same name, with the extension as the game writes it.
    return save_file_name(typed);
}

bool reads_as_saved_game(std::string bytes) {
    auto file = TextFile::from_bytes(std::move(bytes));
    GameState state;
    return read_saved_game(file, state);
}

}  // namespace kel
