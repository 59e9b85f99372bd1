// The one record of a game, its start values, and the choice question
// every phase asks through it.
#pragma once
#include <cstdint>
#include <string>

#include "base/program.h"
#include "base/wrap.h"

namespace kel {

// Every field stands in the table of model/game_fields.h too, which says
// what it is and where it is saved. The quantities wrap on 32 bits (base/wrap.h); the attitudes relations
// and punk_mood stay plain: they stand within 0..100 at every turn start
// and move by small steps within a turn.
struct GameState {
    std::uint8_t last_key = 0;
    std::string line_buf;
    // What the program says after the game (screens/end_notes.h).
    EndNotes end_notes;
    std::uint8_t year = 1;
    std::uint8_t season = 1;
    std::uint8_t has_rat_squad = 0;
    std::uint8_t has_agri_minister = 0;
    std::uint8_t has_culture_minister = 0;
    std::uint8_t has_punks = 0;
    std::uint8_t at_war = 0;
    std::uint8_t has_protection = 0;
    std::uint8_t revolution_won = 0;
    Quantity people = 20;
    Quantity weed = 30;
    Quantity land = 30;
    Quantity bottles = 0;
    Quantity sown = 0;
    Quantity food_given = 0;
    std::uint8_t land_price = 0;
    std::string status;
    std::string prev_status;
    Quantity nb_people = 35;
    Quantity nb_land = 60;
    Quantity nb_bottles = 200;
    Quantity punk_upkeep = 0;
    std::int32_t relations = 50;
    std::int32_t punk_mood = 0;

    GameState();
    bool operator==(const GameState&) const = default;
};

// The record of the game played on this thread (each thread plays its own).
extern thread_local GameState game;

// The status title of a new game.
std::string start_status();

// An attitude (relations, punk_mood) put back into 0..100.
void clamp_attitude(std::int32_t& attitude);

}  // namespace kel
