/*
 * Supplies the randomness that soak tests and the recording maker share: key presses for a
 * headless player, saved games for it to load, and the phase names that coverage is checked
 * against. The saves draw from the caller's generator, so one seed gives the same run of saves.
 */
#include "random_reigns.h"

#include <cstdint>

#include "base/file_tap.h"
#include "console/keys.h"
#include "model/game_state.h"
#include "screens/saved_game_file.h"

namespace kel::test {

// The recording maker compares these with the names reported while a reign runs, so a name no
// reign reports makes it fail.
const std::vector<std::string_view> every_phase = {
    "attitude_drift",
    "retirement",
    "death",
    "overthrow",
    "show_new_year",
    "winter_main_menu",
    "feeding_phase",
    "agri_minister_offer_phase",
    "rat_squad_offer_phase",
    "gopnik_raid_phase",
    "sowing_phase",
    "spring_rats_phase",
    "land_market_phase",
    "ambassador_phase",
    "summer_rats_phase",
    "police_raid_phase",
    "protection_offer_phase",
    "protection_lapse_phase",
    "harvest_phase",
    "population_phase",
    "thieves_phase",
    "punk_visit_phase",
    "punk_arrival_phase",
    "war_front_phase",
    "war_declaration_phase",
    "islands_phase",
    "dragon_phase",
    "revolution_phase",
    "culture_offer_phase",
    "striptease_phase",
    "rolling_club_phase",
    "rock_festival_phase",
    "terror_phase",
};

// The leading numbers add up to 1000, so 380 stands for 38 in 100. Changing the mix changes what a
// given seed plays.
const HeadlessPlayer::KeyMix random_keys{
    {
        {380, "0123456789"},
        {220, {key_enter}},
        {250, "0112"},
        {50, {key_backspace}},
        {60, HeadlessPlayer::codes(32, 239)},
        {20, {scan_f1, 60, 72, 80, 75, 77, 27, 49, 16}, true},
        {6, {key_esc}},
        {14, HeadlessPlayer::codes('a', 'z')},
    },
    400000,
};

void write_random_save(const std::string& name, std::mt19937& rng, bool sometimes_late_on_bad_terms) {
    // Draws as int, since the standard distribution does not take std::uint8_t.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    GameState s;
    s.year = static_cast<std::uint8_t>(pick(1, 60));
    s.season = static_cast<std::uint8_t>(pick(1, 4));
    s.has_rat_squad = pick(0, 1);
    s.has_agri_minister = pick(0, 1);
    s.has_culture_minister = pick(0, 1);
    s.has_punks = pick(0, 1);
    s.at_war = pick(0, 1);
    s.has_protection = pick(0, 1);
    s.revolution_won = pick(0, 3) == 0;
    s.people = pick(1, 3000);
    s.weed = pick(0, 5000);
    // The sum can fall below zero: 5 people and a draw of -20 give -15.
    s.land = s.people + pick(-20, 3000);
    s.bottles = pick(0, 60);
    s.sown = pick(0, 500);
    s.food_given = pick(0, 4000);
    s.nb_people = pick(1, 6000);
    s.nb_land = pick(0, 6000);
    s.nb_bottles = pick(0, 500);
    s.relations = pick(0, 100);
    s.punk_mood = pick(0, 100);
    s.punk_upkeep = pick(0, 60);
    // Without the flag no extra draw is taken, leaving the generator's sequence as it was.
    if (sometimes_late_on_bad_terms && pick(0, 3) == 0) {
        s.year = static_cast<std::uint8_t>(pick(15, 60));
        s.relations = pick(0, 29);
        // The + 1 keeps the range valid: 1 person gives 1 to 1, not 1 to 0.
        s.nb_people = pick(1, s.people.value() / 2 + 1);
    }
    write_text_file(name + ".sav", saved_game_lines(s));
}

}  // namespace kel::test
