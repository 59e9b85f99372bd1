// In-process games for the tests: a scratch directory holding the data
// files a test needs, the scripted keyboard, and reads of the text page.
#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/program.h"
#include "frontends/scripted/scripted_backend.h"
#include "listed_draws.h"
#include "model/game_state.h"
#include "model/random.h"

// Windows' C library lacks the POSIX numbers that its console's events
// stand for (console/signal_policy_windows.cpp).
#ifndef SIGHUP
#define SIGHUP 1
#endif

namespace kel {
// Failure messages show a quantity as its number.
inline void PrintTo(Quantity q, std::ostream* os) { *os << q.value(); }
}  // namespace kel

namespace kel::test {

// A fresh directory made current for the life of the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string old_cwd_;
};

// Every data file of the game, blank (blank_data.h).
void write_blank_data();
// Copies the shipped data files of an edition's folder (the Russian one,
// data/, by default; data/en for the English one) into the current
// directory.
void copy_shipped_data(const std::string& folder = KELVORAN_DATA_DIR);

void write_file(const std::string& name, std::string_view bytes);
// Lines given in UTF-8, written in code page 866 with CR LF.
void write_lines(const std::string& name, const std::vector<std::string>& utf8_lines);
std::optional<std::string> read_file(const std::string& name);

// Cell reads of the current page; text comes back as UTF-8.
std::string row_text(int row);  // the whole row, trailing blanks cut
std::string text_at(int col, int row, int length);
std::uint8_t char_at(int col, int row);
std::uint8_t attr_at(int col, int row);
// True when the page holds the (UTF-8) text anywhere.
bool screen_contains(std::string_view utf8);
// The page as 25 lines of UTF-8, for failure messages.
std::string screen_dump();

// Runs the body in a forked copy of this process and returns its wait
// status; the body's result is the exit code (97 when it ran out of
// memory, 98 when it threw anything else). The child leaves with _exit, so
// nothing of the test runner's (or the scratch directory's) clean-up runs
// twice. With an alarm, the child is killed by SIGALRM after that many
// seconds (a read that blocks must fail the test, not hang it); as nobody,
// a child running as root gives root up first.
struct ChildOptions {
    unsigned alarm_seconds = 0;
    bool as_nobody = false;
};
int in_child(const std::function<int()>& body, ChildOptions options = {});

// The screens shown, in order, since the log was last cleared.
std::vector<std::string>& screens_shown();

// Runs a piece of the game on a scripted keyboard: a fresh console on the
// backend, a fresh GameState, and the generator given: the draws the test
// lists (listed_draws.h), or the PC's generator with a seed. Returns how
// the program ended, or nullopt when the piece returned. A listed draw
// that does not fit is thrown as a DrawMismatch, which fails the test.
class GameTest : public ::testing::Test {
protected:
    GameTest();
    ~GameTest() override;
    std::optional<ProgramEnd> run(const std::function<void()>& piece, Random& random);
    std::optional<ProgramEnd> run(const std::function<void()>& piece, std::uint32_t seed = 1);
    // The whole program from start-up.
    ProgramEnd run_program_with(Random& random);
    ProgramEnd run_program_with(std::uint32_t seed = 1);
    // A fresh keyboard and screen log for the next case of a table.
    ScriptedBackend& fresh_keys() {
        keys = ScriptedBackend{};
        screens_shown().clear();
        return keys;
    }

    ScratchDir dir;
    ScriptedBackend keys;
};

}  // namespace kel::test

namespace kel::test {

// The screen (25 rows of UTF-8) at every key read of the game.
struct ScreenRecorder {
    explicit ScreenRecorder(ScriptedBackend& keys);
    std::vector<std::vector<std::string>> screens;
};

}  // namespace kel::test

namespace kel::test {

// A row as the screen would show texts placed at columns (UTF-8, trailing
// blanks cut like row_text).
std::string compose_row(const std::vector<std::pair<int, std::string>>& texts);

}  // namespace kel::test
