/*
 * Checks and builds save file names, and turns a game state into lines of numbers and back. Writer
 * and reader both walk for_each_game_field and place each value by its save_line, so they agree on
 * the layout.
 */
#include "screens/saved_game_file.h"

#include <string>
#include <vector>

#include "base/cp866.h"
#include "model/game_fields.h"

namespace kel {

bool is_plain_save_name(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    // A name of blanks alone shows as no name at all.
    if (name.find_first_not_of(' ') == std::string::npos) return false;
    for (char c : name) {
        // CP866 Cyrillic starts at 128; as a signed char it would be negative and be refused as a
        // control byte.
        const auto b = static_cast<unsigned char>(c);
        // Control bytes make names no listing shows as they are.
        if (c == '/' || c == '\\' || b < 32 || b == 127) return false;
    }
    return true;
}

std::string save_file_name(const std::string& name) { return cp866_to_utf8_text(name) + ".sav"; }

std::vector<std::string> saved_game_lines(const GameState& s) {
    std::vector<std::string> lines(saved_game_line_count);
    for_each_game_field([&](const auto& field) {
        // Fields with no number form are dropped at compile time, those with a negative save_line
        // at run time.
        if constexpr (requires { field_number(s.*field.member); })
            if (field.save_line >= 0)
                lines[static_cast<std::size_t>(field.save_line)] = std::to_string(field_number(s.*field.member));
    });
    return lines;
}

bool read_saved_game(TextFile& file, GameState& s) {
    // Every number is read before one is stored, so a failed read leaves s untouched.
    std::int32_t v[saved_game_line_count];
    for (auto& x : v) {
        auto n = file.try_read_int();
        if (!n) return false;
        x = *n;
    }
    for_each_game_field([&](const auto& field) {
        if constexpr (requires { set_field_number(s.*field.member, 0); })
            if (field.save_line >= 0) set_field_number(s.*field.member, v[field.save_line]);
    });
    return true;
}

}  // namespace kel
