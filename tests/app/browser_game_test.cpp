// The browser's game as the app library puts it together, played here on
// the scripted backend in a folder of its own: a game's end for the page,
// and a recording played back with the exit status the desktop gives the
// same outcome (one table for both).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/browser_game.h"
#include "app/outcome.h"
#include "base/catalogue.h"
#include "frontends/scripted/scripted_backend.h"
#include "harness.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The game's folder as the page fills it: the Russian edition's data; the
// other editions' data where the site packs them (here the source's own).
class BrowserGameTest : public ::testing::Test {
protected:
    BrowserGameTest() {
        for (const auto& e : fs::directory_iterator(KELVORAN_DATA_DIR))
            if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(dir.path()) / e.path().filename());
        folders.play = dir.path();
        folders.pack = KELVORAN_DATA_DIR;
    }
    // A copy of a recording of the suite in the game's folder, cut to the
    // given number of bytes from its end (0 for none).
    std::string suite_recording(const std::string& name, std::size_t cut = 0) {
        std::string text = file_text(fs::path(KELVORAN_REPLAYS_DIR) / name);
        text.resize(text.size() - cut);
        std::ofstream(fs::path(dir.path()) / name, std::ios::binary) << text;
        return name;
    }
    ScratchDir dir;
    app::BrowserFolders folders;
};

TEST_F(BrowserGameTest, AGameEndsForThePageWithItsNotesAndItsRecording) {
    struct Case {
        const char* lang;
        const char* said;
    } cases[] = {{"ru", "Правление окончено без сохранения и без зала славы.\n"},
                 {"en", "The reign ended: nothing saved, no Hall of Fame.\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        ScriptedBackend keys;
        keys.type(" ").esc();
        const app::BrowserEnd end = app::play_in_browser(keys, c.lang, folders);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(end.notes, c.said);
        EXPECT_EQ(end.report, "");
        ASSERT_FALSE(end.recording.empty());
        EXPECT_TRUE(fs::is_regular_file(fs::path(dir.path()) / end.recording)) << end.recording;
    }
}

TEST_F(BrowserGameTest, APlaybackEndsWithTheDesktopsExitStatus) {
    struct Case {
        const char* what;
        std::string file;
        int code;
        const char* report_starts;
    } cases[] = {
        {"played to its end", suite_recording("overthrow.rec"), 0, "overthrow, year "},
        {"cut short, as a killed game leaves it", suite_recording("death.rec", 200), app::exit_cut_short,
         "cut short (year "},
        {"no recording", "kelvoran.asc", app::exit_refused, "not a recording: "},
        {"no file", "none.rec", app::exit_refused, "not a recording: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedBackend viewer;
        viewer.idle_limit_us = ~0ull;
        const app::BrowserEnd end = app::replay_in_browser(viewer, c.file, folders);
        EXPECT_EQ(end.code, c.code);
        EXPECT_TRUE(end.report.starts_with(c.report_starts)) << end.report;
    }
    // The viewer's side going ends the playback as it ends a game.
    ScriptedBackend closing;
    closing.close(SIGHUP);
    EXPECT_EQ(app::replay_in_browser(closing, "overthrow.rec", folders).code, 128 + SIGHUP);
}

TEST_F(BrowserGameTest, NoGameFolderIsSaid) {
    folders.play = dir.path() + "/none";
    ScriptedBackend keys;
    const app::BrowserEnd end = app::play_in_browser(keys, "ru", folders);
    EXPECT_EQ(end.code, app::exit_failed);
    EXPECT_EQ(end.report, "the game folder " + folders.play + " is missing");
}

}  // namespace
}  // namespace kel::test
