// The game's texts, frames and fields must land on blank cells of the
// picture under them. Every registered screen scenario is played over the
// shipped pictures while each cell the game writes is checked against the
// picture as it stood when it was drawn.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "console/console.h"
#include "game/game_in_play.h"
#include "harness.h"
#include "screen_scenarios.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

struct ScenarioRun {
    std::optional<ProgramEnd> end;
    std::string exhausted;  // why the script ran dry, if it did
    std::vector<std::string> overlaps;
};

// Plays a scenario in an edition (its code, "ru" or "en") over the pictures
// of its folder, or over blank pictures when the folder is empty.
ScenarioRun play(const ScreenScenario& s, const std::string& folder, std::string_view edition = "ru") {
    ScratchDir dir;
    const int code = edition_of_code(edition);
    EXPECT_GE(code, 0) << "no edition " << edition;
    const EditionInUse in_edition(code, "");
    if (!folder.empty())
        copy_shipped_data(folder);
    else
        write_blank_data();
    ScriptedBackend keys;
    s.script(keys);
    ScenarioRun out;

    std::string picture;  // the picture under the cursor's writes, "" for none
    TextPage drawn{};
    std::map<std::pair<std::string, std::pair<int, int>>, bool> reported;
    on_picture_drawn = [&](const std::string& name) {
        picture = name;
        drawn = console().page;
    };
    auto cleared = [&] { picture.clear(); };
    auto written = [&](int col, int row) {
        if (picture.empty()) return;
        const std::uint8_t under = drawn.ch(col, row);
        // White-on-black dots of an ANSI picture are the snowfall's own.
        const bool dot = (under == 249 || under == 250) && drawn.attr(col, row) == 15;
        if (under == ' ' || dot) return;
        auto key = std::make_pair(picture, std::make_pair(col, row));
        if (reported[key]) return;
        reported[key] = true;
        std::ostringstream msg;
        msg << picture << " (" << col << "," << row << ") holds '" << cp866_to_utf8(std::string(1, char(under)))
            << "' under the game's '" << cp866_to_utf8(std::string(1, char(console().page.ch(col, row)))) << "'";
        out.overlaps.push_back(msg.str());
    };

    console().on_screen_cleared = cleared;
    console().on_cell_written = written;
    ListedDraws draws(s.draws);
    draws.then_seeded(1);
    GameInPlay in_play(keys, draws);
    try {
        s.play();
    } catch (const ProgramEnd& end) { out.end = end; } catch (const ScriptExhausted& e) {
        out.exhausted = e.what();
    }
    console().on_cell_written = nullptr;
    console().on_screen_cleared = nullptr;
    on_picture_drawn = nullptr;
    return out;
}

TEST(ScreenScenarios, FinishOverBlankPictures) {
    ASSERT_FALSE(screen_scenarios().empty());
    for (const auto& s : screen_scenarios()) {
        SCOPED_TRACE(s.name);
        auto r = play(s, "");
        EXPECT_EQ(r.exhausted, "");
        if (r.end) { EXPECT_EQ(r.end->code, 0) << r.end->report; }
    }
}

// Each edition's texts over its own pictures.
struct PicturesOf {
    const char* edition;
    const char* folder;
};
class EditionPictures : public ::testing::TestWithParam<PicturesOf> {};

TEST_P(EditionPictures, GameWritesOnlyOnBlankCellsOfThePictures) {
    for (const auto& s : screen_scenarios()) {
        SCOPED_TRACE(s.name);
        auto r = play(s, GetParam().folder, GetParam().edition);
        EXPECT_EQ(r.exhausted, "");
        if (r.end) { EXPECT_EQ(r.end->code, 0) << r.end->report; }
        std::string all;
        for (const auto& o : r.overlaps) all += "\n  " + o;
        EXPECT_TRUE(r.overlaps.empty()) << s.name << ":" << all;
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenScenarios, EditionPictures,
                         ::testing::Values(PicturesOf{"ru", KELVORAN_DATA_DIR},
                                           PicturesOf{"en", KELVORAN_DATA_DIR "/en"}),
                         [](const ::testing::TestParamInfo<PicturesOf>& info) {
                             return std::string(info.param.edition);
                         });

}  // namespace
}  // namespace kel::test
