// What a front end relies on: the console hands it the page with the
// cursor, turns a player's side that has gone into the game's own ending,
// and PacedBackend adds the short waits up into one sleep and one frame.
#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/paced_backend.h"
#include "console/toolkit.h"
#include "frontends/scripted/scripted_backend.h"
#include "harness.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

class CursorRecorder : public ScriptedBackend {
public:
    std::vector<Cursor> cursors;
    void present(const TextPage& page, const Cursor& cursor) override {
        cursors.push_back(cursor);
        ScriptedBackend::present(page, cursor);
    }
};

TEST(BackendTest, PresentGetsTheCursorAndWhetherItShows) {
    CursorRecorder rec;
    attach_console(&rec);
    rec.type("a");
    goto_xy(12, 7);
    write_str("ab");
    key_pressed();
    hide_cursor();
    goto_xy(80, 25);
    read_key();
    ASSERT_EQ(rec.cursors.size(), 2u);
    EXPECT_EQ(rec.cursors[0].col, 14);
    EXPECT_EQ(rec.cursors[0].row, 7);
    EXPECT_TRUE(rec.cursors[0].visible);
    EXPECT_EQ(rec.cursors[1].col, 80);
    EXPECT_EQ(rec.cursors[1].row, 25);
    EXPECT_FALSE(rec.cursors[1].visible);
}

class ClosedTest : public GameTest {};

// The player's side goes while the game waits: at a key read, at a look at
// the keyboard, in a wait. The game ends there with 128 + the signal, and
// the keys typed before it are read first.
TEST_F(ClosedTest, ThePlayersSideGoingEndsTheGameWithTheSignalsCode) {
    struct Case {
        const char* name;
        std::function<void(ScriptedBackend&)> script;
        std::function<void(std::string&)> piece;
        int code;
        std::string keys_read;
        std::uint64_t clock_us;
    };
    static std::string read;
    const std::vector<Case> cases = {
        {"at a key read", [](ScriptedBackend& k) { k.type("ab", 1000).close(SIGHUP, 1000); },
         [](std::string& got) {
             for (;;) got += static_cast<char>(read_key());
         },
         128 + SIGHUP, "ab", 3000},
        {"at a look at the keyboard", [](ScriptedBackend& k) { k.close(SIGTERM, 0); },
         [](std::string&) {
             for (int i = 0; i < 100 && !key_pressed(); ++i) wait_micro(0, 1000);
         },
         128 + SIGTERM, "", 0},
        {"in a wait", [](ScriptedBackend& k) { k.close(SIGINT, 4500); },
         [](std::string&) {
             for (int i = 0; i < 100; ++i) wait_micro(0, 1000);
         },
         128 + SIGINT, "", 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& k = fresh_keys();
        c.script(k);
        read.clear();
        auto piece = c.piece;
        auto end = run([piece] { piece(read); });
        ASSERT_TRUE(end);
        EXPECT_EQ(end->code, c.code);
        EXPECT_EQ(end->report, "");
        EXPECT_EQ(read, c.keys_read);
        EXPECT_EQ(k.clock_us(), c.clock_us);
    }
}

TEST_F(ClosedTest, ATerminalClosedAtTheTitleEndsTheProgram) {
    write_blank_data();
    keys.close(SIGHUP);
    const ProgramEnd end = run_program_with();
    EXPECT_EQ(end.code, 128 + SIGHUP);
    EXPECT_EQ(screens_shown(), std::vector<std::string>{"kelvoran.asc"});
}

// A front end that lets no real time pass: it records what the shared
// waits ask of it.
class FakeFrontEnd : public PacedBackend {
public:
    std::vector<std::string> calls;
    std::vector<std::int64_t> deadlines;
    std::deque<std::uint8_t> keys;
    int checks = 0;
    int check_ends = 0;  // the signal check() reports
    int show_ends = 0;   // the signal show() reports

    void present(const TextPage&, const Cursor&) override {}

protected:
    WaitResult show() override {
        calls.push_back("show");
        return {show_ends};
    }
    WaitResult sleep_until(std::int64_t deadline_ns) override {
        calls.push_back("sleep");
        deadlines.push_back(deadline_ns);
        return {};
    }
    KeyPoll wait_for_key(std::int64_t deadline_ns) override {
        calls.push_back(deadline_ns == 0 ? "look" : deadline_ns == forever ? "wait" : "wait until");
        return {!keys.empty()};
    }
    std::uint8_t take_key() override {
        calls.push_back("take");
        const auto k = keys.front();
        keys.pop_front();
        return k;
    }
    WaitResult check() override {
        ++checks;
        return {check_ends};
    }
    void ring() override { calls.push_back("ring"); }
};

using Calls = std::vector<std::string>;

TEST(PacedBackendTest, ShortWaitsAreSleptAtTheNextLookAtTheKeyboard) {
    FakeFrontEnd f;
    const std::int64_t before = PacedBackend::now_ns();
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(f.sleep_micro(1000).closed());
    const std::int64_t after = PacedBackend::now_ns();
    EXPECT_EQ(f.calls, Calls{});  // 40 ms: less than a frame
    EXPECT_EQ(f.checks, 40);
    const KeyPoll poll = f.key_waiting();
    EXPECT_FALSE(poll.waiting);
    EXPECT_EQ(f.calls, (Calls{"show", "sleep", "look"}));
    ASSERT_EQ(f.deadlines.size(), 1u);
    EXPECT_GE(f.deadlines[0], before + 40'000'000);
    EXPECT_LE(f.deadlines[0], after + 40'000'000);
}

TEST(PacedBackendTest, AFrameOfWaitsIsSleptWithOneFrame) {
    FakeFrontEnd f;
    int first_sleep = -1;
    for (int i = 0; i < 200 && first_sleep < 0; ++i) {
        f.sleep_micro(1000);
        if (!f.calls.empty()) first_sleep = i + 1;
    }
    // Not before 50 ms of waits have added up.
    EXPECT_GE(first_sleep, 50);
    EXPECT_EQ(f.calls, (Calls{"show", "sleep"}));
}

TEST(PacedBackendTest, AKeyReadSleepsTheWaitsThenWaitsForTheKey) {
    FakeFrontEnd f;
    f.keys = {'x'};
    f.sleep_micro(3000);
    const KeyResult key = f.read_key();
    EXPECT_FALSE(key.closed());
    EXPECT_EQ(key.key, 'x');
    EXPECT_EQ(f.calls, (Calls{"show", "sleep", "wait", "take"}));
    f.calls.clear();
    EXPECT_FALSE(f.bell().closed());
    EXPECT_EQ(f.calls, (Calls{"show", "ring"}));
}

TEST(PacedBackendTest, TheEndIsReportedAtOnce) {
    {
        SCOPED_TRACE("seen at a short wait");
        FakeFrontEnd f;
        f.check_ends = SIGTERM;
        EXPECT_EQ(f.sleep_micro(1000).end_signal, SIGTERM);
        EXPECT_EQ(f.calls, Calls{});
    }
    {
        SCOPED_TRACE("the frame cannot be shown");
        FakeFrontEnd f;
        f.show_ends = SIGHUP;
        f.keys = {'x'};
        const KeyResult key = f.read_key();
        EXPECT_EQ(key.end_signal, SIGHUP);
        EXPECT_EQ(f.calls, Calls{"show"});
        EXPECT_EQ(f.key_waiting().end_signal, SIGHUP);
        EXPECT_EQ(f.bell().end_signal, SIGHUP);
        EXPECT_EQ(f.calls, (Calls{"show", "show", "show"}));
    }
}

}  // namespace
}  // namespace kel::test
