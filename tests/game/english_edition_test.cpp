// The English edition played with random keys through every phase, over
// its own pictures: no screen may hold a Cyrillic letter, every text of
// the catalogue must start where its room is and land on blank cells of
// the picture under it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "console/console.h"
#include "console/keys.h"
#include "frontends/scripted/headless_player.h"
#include "game/season.h"
#include "harness.h"
#include "model/game_state.h"
#include "phases/phase_trace.h"
#include "random_reigns.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// Random keys as in the Russian soak, but the names typed are of latin
// letters, digits and the signs of the keyboard: a Cyrillic letter on the
// screen can then only be the game's own.
const HeadlessPlayer::KeyMix english_keys{
    {
        {380, "0123456789"},
        {220, {key_enter}},
        {250, "0112"},
        {50, {key_backspace}},
        {60, HeadlessPlayer::codes(32, 126)},
        {20, {scan_f1, 60, 72, 80, 75, 77, 27, 49, 16}, true},
        {6, {key_esc}},
        {14, HeadlessPlayer::codes('a', 'z')},
    },
    400000,
};

bool cyrillic(std::uint8_t b) { return (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF7); }

// The player of the soak, with a look at the screen before each key.
class LookingPlayer : public Backend {
public:
    LookingPlayer(std::uint32_t seed, std::function<void()> look)
        : random_(seed, english_keys), look_(std::move(look)) {}
    void present(const TextPage& page, const Cursor& cursor) override { random_.present(page, cursor); }
    KeyPoll key_waiting() override { return random_.key_waiting(); }
    KeyResult read_key() override {
        look_();
        return random_.read_key();
    }
    WaitResult sleep_micro(std::uint32_t us) override { return random_.sleep_micro(us); }
    WaitResult sleep_micro_times(std::uint32_t us, int times) override { return random_.sleep_micro_times(us, times); }
    bool clock_is_virtual() const override { return true; }
    long keys() const { return random_.keys(); }

private:
    HeadlessPlayer random_;
    std::function<void()> look_;
};

// The game's folder of an English player: the Russian edition's data and
// the English edition's in en/, but no hall of fame yet, so the first one
// shown is the one the English edition ships.
void copy_english_data() {
    copy_shipped_data();
    fs::remove("scores");
    fs::create_directory("en");
    for (const auto& entry : fs::directory_iterator(std::string(KELVORAN_DATA_DIR) + "/en"))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), fs::path("en") / entry.path().filename(), fs::copy_options::overwrite_existing);
}

struct Findings {
    std::set<std::string> cyrillic;  // the rows that held a Cyrillic letter
    std::set<std::string> out_of_room;
    std::set<std::string> overlaps;
    std::set<int> entries_written;
};

std::string utf8(std::string_view cp866) { return cp866_to_utf8(std::string(cp866)); }

TEST(EnglishEdition, RandomReignsShowNoRussianAndKeepEveryTextInItsRoom) {
    const int en = edition_of_code("en");
    ASSERT_GT(en, 0) << "no English catalogue (po/en.po)";
    ScratchDir dir;
    copy_english_data();
    std::mt19937 rng(20261220);
    for (int i = 0; i < 100; ++i) write_random_save(std::to_string(i), rng, true);
    const EditionInUse english(en, "en");

    Findings found;
    std::map<std::string, long> runs;
    on_phase_run = [&](std::string_view phase) { ++runs[std::string(phase)]; };

    // The picture under the game's writes, as it stood when drawn.
    std::string picture;
    TextPage drawn{};
    on_picture_drawn = [&](const std::string& name) {
        picture = name;
        drawn = console().page;
    };
    console().on_screen_cleared = [&] { picture.clear(); };
    console().on_cell_written = [&](int col, int row) {
        if (picture.empty()) return;
        const std::uint8_t under = drawn.ch(col, row);
        const bool dot = (under == 249 || under == 250) && drawn.attr(col, row) == 15;
        if (under == ' ' || dot) return;
        std::ostringstream msg;
        msg << picture << " (" << col << "," << row << ") holds '" << utf8(std::string(1, char(under))) << "' under '"
            << utf8(std::string(1, char(console().page.ch(col, row)))) << "'";
        found.overlaps.insert(msg.str());
    };
    console().on_text_written = [&](const Text& text, int col, int row) {
        if (text.entry < 0) return;
        found.entries_written.insert(text.entry);
        bool fixed = false, at_a_room = false;
        for (std::size_t i = 0; i < room_count(text.entry); ++i) {
            const TextRoom room = text_room(text.entry, i);
            if (room.col == 0) continue;
            fixed = true;
            if (room.col == col && (room.row == 0 || room.row == row)) at_a_room = true;
        }
        if (const auto place = edition_place(text.entry); place && place->col == col && place->row == row)
            at_a_room = true;
        if (fixed && !at_a_room)
            found.out_of_room.insert("\"" + utf8(text.bytes) + "\" at " + std::to_string(col) + "," +
                                     std::to_string(row));
    };
    const auto look = [&] {
        for (int row = 1; row <= screen_rows; ++row)
            for (int col = 1; col <= screen_cols; ++col)
                if (cyrillic(console().page.ch(col, row))) {
                    found.cyrillic.insert(row_text(row));
                    break;
                }
    };

    const int reigns = 1000;
    for (int reign = 0; reign < reigns; ++reign) {
        if (reign % 50 == 0)
            for (int i = 0; i < 100; ++i) write_random_save(std::to_string(i), rng, true);
        LookingPlayer player(static_cast<std::uint32_t>(reign) * 7919u + 1u, look);
        ProgramEnd end;
        try {
            end = run_program(player, static_cast<std::uint32_t>(reign) + 1u);
        } catch (const ScriptExhausted& e) { FAIL() << "reign " << reign << ": " << e.what() << "\n" << screen_dump(); }
        ASSERT_EQ(end.code, 0) << "reign " << reign << ": " << end.report << "\n" << screen_dump();
    }
    on_phase_run = nullptr;
    on_picture_drawn = nullptr;
    console().on_cell_written = nullptr;
    console().on_screen_cleared = nullptr;
    console().on_text_written = nullptr;

    auto list = [](const std::set<std::string>& s) {
        std::string out;
        for (const auto& x : s) out += "\n  " + x;
        return out;
    };
    EXPECT_TRUE(found.cyrillic.empty()) << "rows with Cyrillic letters:" << list(found.cyrillic);
    EXPECT_TRUE(found.out_of_room.empty()) << "texts out of their rooms:" << list(found.out_of_room);
    EXPECT_TRUE(found.overlaps.empty()) << "texts over the pictures:" << list(found.overlaps);
    // Every phase was played, so every screen above was looked at.
    for (const char* p : {"show_new_year",     "winter_main_menu",  "feeding_phase",
                          "gopnik_raid_phase", "sowing_phase",      "land_market_phase",
                          "ambassador_phase",  "police_raid_phase", "protection_offer_phase",
                          "harvest_phase",     "thieves_phase",     "punk_arrival_phase",
                          "war_front_phase",   "islands_phase",     "dragon_phase",
                          "revolution_phase",  "striptease_phase",  "rock_festival_phase",
                          "terror_phase",      "retirement",        "death"})
        EXPECT_GT(runs[p], 0) << p << " never ran";
    std::printf("English soak: %d reigns, %zu texts of the catalogue written\n", reigns, found.entries_written.size());
}

}  // namespace
}  // namespace kel::test
