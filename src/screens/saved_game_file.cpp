#include "screens/saved_game_file.h"

#include <string>
#include <vector>

#include "base/cp866.h"

namespace kel {

namespace {

constexpr int save_lines = 21;

}  // namespace

bool is_plain_save_name(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    // A name of blanks alone shows as no name at all.
    if (name.find_first_not_of(' ') == std::string::npos) return false;
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        // Control bytes make names no listing shows as they are.
        if (c == '/' || c == '\\' || b < 32 || b == 127) return false;
    }
    return true;
}

std::string save_file_name(const std::string& name) { return cp866_to_utf8_text(name) + ".sav"; }

std::vector<std::string> saved_game_lines(const GameState& s) {
    const long long values[save_lines] = {s.year,
                                          s.season,
                                          s.has_rat_squad,
                                          s.has_agri_minister,
                                          s.has_culture_minister,
                                          s.has_punks,
                                          s.at_war,
                                          s.has_protection,
                                          s.revolution_won,
                                          s.people.value(),
                                          s.weed.value(),
                                          s.land.value(),
                                          s.bottles.value(),
                                          s.sown.value(),
                                          s.food_given.value(),
                                          s.nb_people.value(),
                                          s.nb_land.value(),
                                          s.nb_bottles.value(),
                                          s.relations,
                                          s.punk_mood,
                                          s.punk_upkeep.value()};
    std::vector<std::string> lines;
    for (long long v : values) lines.push_back(std::to_string(v));
    return lines;
}

bool read_saved_game(TextFile& file, GameState& s) {
    std::int32_t v[save_lines];
    for (auto& x : v) {
        auto n = file.try_read_int();
        if (!n) return false;
        x = *n;
    }
    auto u8 = [](std::int32_t x) { return static_cast<std::uint8_t>(x); };
    s.year = u8(v[0]);
    s.season = u8(v[1]);
    s.has_rat_squad = u8(v[2]);
    s.has_agri_minister = u8(v[3]);
    s.has_culture_minister = u8(v[4]);
    s.has_punks = u8(v[5]);
    s.at_war = u8(v[6]);
    s.has_protection = u8(v[7]);
    s.revolution_won = u8(v[8]);
    s.people = v[9];
    s.weed = v[10];
    s.land = v[11];
    s.bottles = v[12];
    s.sown = v[13];
    s.food_given = v[14];
    s.nb_people = v[15];
    s.nb_land = v[16];
    s.nb_bottles = v[17];
    s.relations = v[18];
    s.punk_mood = v[19];
    s.punk_upkeep = v[20];
    return true;
}

}  // namespace kel
