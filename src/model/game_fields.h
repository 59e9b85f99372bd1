// The one table of GameState's fields: each field's name, its member, what
// it is (the game itself, screen scratch or the notes for after the game)
// and its line in a saved game. The saved game's writer and reader, the
// state digest of a recording and the tests' comparisons of two games are
// all built from it, so a field is added in two places: the struct and
// here. One added to the struct alone does not build (game_fields.cpp
// binds every member of the struct by name, as many as the table has).
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "model/game_state.h"

namespace kel {

enum class FieldRole {
    game,    // the game itself: in the state digest, compared between two games
    screen,  // screen scratch: the line last typed or read from a picture, which is
             // edition text (a digest holding it could not compare two editions)
    notes,   // what the program says after the game (paths of this machine)
};

template <class T>
struct GameField {
    using Type = T;
    const char* name;
    T GameState::*member;
    FieldRole role;
    int save_line;  // its line in a saved game, from 0; -1 for none
};

// In the order the struct declares them.
inline constexpr auto game_fields = std::make_tuple(
    // The last key read: Esc left in it at the end of a season ends the reign.
    GameField<std::uint8_t>{"last_key", &GameState::last_key, FieldRole::game, -1},
    GameField<std::string>{"line_buf", &GameState::line_buf, FieldRole::screen, -1},
    GameField<EndNotes>{"end_notes", &GameState::end_notes, FieldRole::notes, -1},
    GameField<std::uint8_t>{"year", &GameState::year, FieldRole::game, 0},
    GameField<std::uint8_t>{"season", &GameState::season, FieldRole::game, 1},
    GameField<std::uint8_t>{"has_rat_squad", &GameState::has_rat_squad, FieldRole::game, 2},
    GameField<std::uint8_t>{"has_agri_minister", &GameState::has_agri_minister, FieldRole::game, 3},
    GameField<std::uint8_t>{"has_culture_minister", &GameState::has_culture_minister, FieldRole::game, 4},
    GameField<std::uint8_t>{"has_punks", &GameState::has_punks, FieldRole::game, 5},
    GameField<std::uint8_t>{"at_war", &GameState::at_war, FieldRole::game, 6},
    GameField<std::uint8_t>{"has_protection", &GameState::has_protection, FieldRole::game, 7},
    GameField<std::uint8_t>{"revolution_won", &GameState::revolution_won, FieldRole::game, 8},
    GameField<Quantity>{"people", &GameState::people, FieldRole::game, 9},
    GameField<Quantity>{"weed", &GameState::weed, FieldRole::game, 10},
    GameField<Quantity>{"land", &GameState::land, FieldRole::game, 11},
    GameField<Quantity>{"bottles", &GameState::bottles, FieldRole::game, 12},
    GameField<Quantity>{"sown", &GameState::sown, FieldRole::game, 13},
    GameField<Quantity>{"food_given", &GameState::food_given, FieldRole::game, 14},
    // Drawn anew every summer before it is used: never saved.
    GameField<std::uint8_t>{"land_price", &GameState::land_price, FieldRole::game, -1},
    // Worked out again from the stocks at every turn: never saved.
    GameField<std::string>{"status", &GameState::status, FieldRole::game, -1},
    GameField<std::string>{"prev_status", &GameState::prev_status, FieldRole::game, -1},
    GameField<Quantity>{"nb_people", &GameState::nb_people, FieldRole::game, 15},
    GameField<Quantity>{"nb_land", &GameState::nb_land, FieldRole::game, 16},
    GameField<Quantity>{"nb_bottles", &GameState::nb_bottles, FieldRole::game, 17},
    GameField<Quantity>{"punk_upkeep", &GameState::punk_upkeep, FieldRole::game, 20},
    GameField<std::int32_t>{"relations", &GameState::relations, FieldRole::game, 18},
    GameField<std::int32_t>{"punk_mood", &GameState::punk_mood, FieldRole::game, 19});

inline constexpr std::size_t game_field_count = std::tuple_size_v<decltype(game_fields)>;

// Calls f with each field of the table, in its order.
template <class F>
constexpr void for_each_game_field(F&& f) {
    std::apply([&](const auto&... field) { (f(field), ...); }, game_fields);
}

// The lines of a saved game: as many as the fields that have one.
inline constexpr int saved_game_line_count = [] {
    int n = 0;
    for_each_game_field([&](const auto& field) { n += field.save_line >= 0; });
    return n;
}();

// A field's number, as a saved game and the state digest write it.
inline std::int64_t field_number(std::uint8_t v) { return v; }
inline std::int64_t field_number(Quantity v) { return v.value(); }
inline std::int64_t field_number(std::int32_t v) { return v; }
// A number read from a saved game into a field (an 8-bit field keeps its
// low byte).
inline void set_field_number(std::uint8_t& f, std::int32_t v) { f = static_cast<std::uint8_t>(v); }
inline void set_field_number(Quantity& f, std::int32_t v) { f = v; }
inline void set_field_number(std::int32_t& f, std::int32_t v) { f = v; }

// The names of the fields in which two games differ, among those of the
// roles given (the notes are left out unless asked for).
std::vector<std::string> fields_differing(const GameState& a, const GameState& b,
                                          std::initializer_list<FieldRole> roles = {FieldRole::game,
                                                                                    FieldRole::screen});
// The same among the fields a saved game holds.
std::vector<std::string> saved_fields_differing(const GameState& a, const GameState& b);

// Whether the table names every member of the struct, in the order the
// struct declares them (the build checks how many there are and their
// types; this checks that each stands where the table says).
bool game_fields_in_declared_order();

}  // namespace kel
