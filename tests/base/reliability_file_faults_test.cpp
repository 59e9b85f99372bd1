// Saves and the hall of fame survive faults while they are written: the
// writer killed (SIGKILL) at every step, a disk that fills up, a directory
// that cannot be written. The file on disk is always the old one or the
// new one whole, and a failed save leaves the game to be saved again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "base/atomic_write.h"
#include "base/cp866.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "harness.h"
#include "screens/saved_game_file.h"
#include "screens/scores_file.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

using FileFaultTest = GameTest;

// A hook that kills the writer when it reaches the given step (1-based,
// counting every "write" and the "rename").
void kill_at_step(int step) {
    auto count = std::make_shared<int>(0);
    file_fault_hook = [count, step](std::string_view) {
        if (++*count == step) raise(SIGKILL);
        return 0;
    };
}

// Leftover temporary files of a killed writer: hidden names that the game
// never opens (it opens only its fixed names and typed names plus ".sav",
// and a typed name may not start with a dot).
std::vector<std::string> temp_files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().find(".tmp") != std::string::npos)
            names.push_back(e.path().filename().string());
    return names;
}

// The file as it stood before a writer ran, with no leftover beside it.
void start_from(const std::string& file, const std::string& bytes) {
    write_file(file, bytes);
    for (const auto& t : temp_files()) fs::remove(t);
}

// What a writer leaves: killed, the old file whole and at most one
// temporary file of its own beside it, under a name no load opens; run to
// the end, the new file whole and nothing else.
void expect_old_or_new(int status, bool killed, const std::string& file, const std::string& old_bytes,
                       const std::string& new_bytes) {
    const auto now = read_file(file);
    ASSERT_TRUE(now);
    if (killed) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        EXPECT_EQ(*now, old_bytes);
        const auto left = temp_files();
        ASSERT_LE(left.size(), 1u);
        if (!left.empty()) {
            EXPECT_EQ(left[0].rfind("." + file + ".tmp", 0), 0u) << left[0];
            EXPECT_FALSE(is_plain_save_name(left[0]));
        }
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(*now, new_bytes);
        EXPECT_TRUE(temp_files().empty());
    }
}

// True when a screen of the recording showed the message on row 18.
bool shown_on_row_18(const ScreenRecorder& rec, const std::string& message) {
    for (const auto& screen : rec.screens)
        if (screen[17].find(message) != std::string::npos) return true;
    return false;
}

GameState old_game() {
    GameState s;
    s.year = 3;
    s.people = 111;
    s.weed = 222;
    return s;
}

GameState new_game() {
    GameState s;
    s.year = 14;
    s.season = 1;
    s.people = 70000;
    s.weed = -5;
    s.relations = 88;
    s.punk_upkeep = 9;
    return s;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

TEST_F(FileFaultTest, SaveKilledAtEveryStepLeavesTheOldGameOrTheNewOne) {
    const std::string old_bytes = joined(saved_game_lines(old_game()));
    const std::string new_bytes = joined(saved_game_lines(new_game()));
    // 21 lines and the rename, then one run that is not killed.
    for (int step = 1; step <= 23; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        start_from("slot.sav", old_bytes);
        const int status = in_child([&] {
            kill_at_step(step);
            keys = ScriptedBackend{};
            keys.type("slot").enter();
            auto end = run([] {
                game = new_game();
                save_game();
            });
            return end && end->code == 0 ? 0 : 1;
        });
        ASSERT_NO_FATAL_FAILURE(expect_old_or_new(status, step <= 22, "slot.sav", old_bytes, new_bytes));
        // Whatever the writer left behind, the load offer gets a whole game.
        keys = ScriptedBackend{};
        keys.type("1slot").enter();
        EXPECT_FALSE(run([] { offer_load(); }));
        EXPECT_EQ(saved_game_lines(game), saved_game_lines(step <= 22 ? old_game() : new_game()));
    }
}

ScoreList old_scores() {
    ScoreList list{};
    for (int i = 0; i < 10; ++i) list[i] = {"ruler" + std::to_string(i + 1), "(Деревня    )", 1000 - 100 * i};
    return list;
}

TEST_F(FileFaultTest, HallOfFameKilledAtEveryStepLeavesTheOldListOrTheNewOne) {
    const std::string old_bytes = joined(score_lines(old_scores()));
    ScoreList expected = old_scores();
    GameState ruler;
    insert_score(expected, 2, {"Me", "(" + ruler.status + ")", 950});
    const std::string new_bytes = joined(score_lines(expected));
    // 30 lines and the rename, then one run that is not killed.
    for (int step = 1; step <= 32; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        start_from("scores", old_bytes);
        const int status = in_child([&] {
            kill_at_step(step);
            keys = ScriptedBackend{};
            keys.type("Me").enter().type("x");
            auto end = run([] {
                game.people = 950;
                show_hall_of_fame();
            });
            return end ? 1 : 0;
        });
        ASSERT_NO_FATAL_FAILURE(expect_old_or_new(status, step <= 31, "scores", old_bytes, new_bytes));
        // The next game's hall of fame reads the whole list, never the leftover.
        keys = ScriptedBackend{};
        keys.type("x");
        EXPECT_FALSE(run([] {
            game.people = 1;
            show_hall_of_fame();
        }));
        EXPECT_EQ(row_text(9).substr(15, 6), "ruler1");
        EXPECT_EQ(text_at(16, 10, 6), step <= 31 ? "ruler2" : "Me    ");
    }
}

// A disk that fills up at any point of the save: the message, the old
// game untouched, no temporary file, and the next name saves the game.
TEST_F(FileFaultTest, FullDiskAtTheSaveScreenGivesASecondChance) {
    const std::string old_bytes = joined(saved_game_lines(old_game()));
    for (int step : {1, 11, 21, 22}) {
        SCOPED_TRACE("disk full at step " + std::to_string(step));
        write_file("slot.sav", old_bytes);
        auto count = std::make_shared<int>(0);
        file_fault_hook = [count, step](std::string_view) { return ++*count == step ? 101 : 0; };
        keys = ScriptedBackend{};
        ScreenRecorder rec(keys);
        keys.type("slot").enter().type("other").enter();
        auto end = run([] {
            game = new_game();
            save_game();
        });
        file_fault_hook = nullptr;
        ASSERT_TRUE(end);
        EXPECT_EQ(end->code, 0);
        EXPECT_EQ(read_file("slot.sav"), old_bytes);
        EXPECT_EQ(read_file("other.sav"), joined(saved_game_lines(new_game())));
        EXPECT_TRUE(temp_files().empty());
        EXPECT_TRUE(shown_on_row_18(rec, "! Не удалось записать файл"));
        fs::remove("other.sav");
    }
}

// A directory the game may not write into: the message, the name asked
// again, and an empty name still returns to the quit path (the game is
// not lost to a crash). As root the directory's mode bits do not stop a
// write, so the child gives up root first.
TEST_F(FileFaultTest, ReadOnlyDirectoryAtTheSaveScreen) {
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const int status = in_child([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
        keys = ScriptedBackend{};
        ScreenRecorder rec(keys);
        keys.type("slot").enter().enter();
        auto end = run([] { save_game(); });
        if (end) return 11;                     // the program ended instead of asking again
        if (!game.line_buf.empty()) return 12;  // the caller must see a cancelled save
        if (!shown_on_row_18(rec, "! Не удалось записать файл")) return 13;
        if (keys.keys_left() != 0) return 14;
        return 0;
    });
    fs::permissions(".", fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists("slot.sav"));
    EXPECT_TRUE(temp_files().empty());
}

}  // namespace
}  // namespace kel::test
