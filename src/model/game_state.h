// The one record of a game, its start values, and the choice question
// every phase asks through it.
#pragma once
#include <cstdint>
#include <string>

namespace kel {

struct GameState {
    std::uint8_t last_key = 0;
    std::string line_buf;
    std::uint8_t year = 1;
    std::uint8_t season = 1;
    std::uint8_t has_rat_squad = 0;
    std::uint8_t has_agri_minister = 0;
    std::uint8_t has_culture_minister = 0;
    std::uint8_t has_punks = 0;
    std::uint8_t at_war = 0;
    std::uint8_t has_protection = 0;
    std::uint8_t revolution_won = 0;
    std::int32_t people = 20;
    std::int32_t weed = 30;
    std::int32_t land = 30;
    std::int32_t bottles = 0;
    std::int32_t sown = 0;
    std::int32_t food_given = 0;
    std::uint8_t land_price = 0;
    std::string status;
    std::string prev_status;
    std::int32_t nb_people = 35;
    std::int32_t nb_land = 60;
    std::int32_t nb_bottles = 200;
    std::int32_t punk_upkeep = 0;
    std::int32_t relations = 50;
    std::int32_t punk_mood = 0;

    GameState();
};

// The record of the game played on this thread (each thread plays its own).
extern thread_local GameState game;

// The status title of a new game.
std::string start_status();

// last_key := 0, then keys are read into last_key until it is a or b.
void wait_key_of(std::uint8_t a, std::uint8_t b);

}  // namespace kel
