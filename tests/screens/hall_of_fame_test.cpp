#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <thread>

#include "base/atomic_write.h"
#include "base/cp866.h"
#include "base/folder_lock.h"
#include "base/folders.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "game/game_in_play.h"
#include "harness.h"
#include "phases/harvest.h"
#include "screens/scores_file.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

using HallOfFameTest = GameTest;

// A "scores" file whose entries have the given people counts.
void write_scores(const std::vector<std::int32_t>& counts) {
    // Three lines make one record: name, title in brackets, count. Names follow the position in
    // the file, so counts {900, 800} give ruler1 and ruler2, and a test can tell from a name where
    // an entry stood before.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        lines.push_back("ruler" + std::to_string(i + 1));
        lines.push_back("(Деревня    )");
        lines.push_back(std::to_string(counts[i]));
    }
    write_lines("scores", lines);
}

// Reads back through the game's own reader, so the result has one name for each place of the list,
// not for each record a test wrote. Names come out as UTF-8 to be compared with source literals.
std::vector<std::string> names_in_file() {
    auto f = TextFile::open("scores");
    std::vector<std::string> names;
    for (const auto& e : read_scores(f)) names.push_back(cp866_to_utf8(e.name));
    return names;
}

TEST_F(HallOfFameTest, InsertionRules) {
    const std::vector<std::int32_t> counts = {900, 800, 700, 600, 500, 400, 300, 200, 100, 50};
    struct Case {
        const char* name;
        std::int32_t people;
        int place;  // 11: not entered
    } cases[] = {
        {"more than all", 5000, 1},   {"equal to entry 3 goes below it", 700, 4},
        {"between 9 and 10", 60, 10}, {"equal to the last", 50, 11},
        {"below the last", 3, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_scores(counts);
        const auto before = read_file("scores");
        keys = ScriptedBackend{};
        if (c.place <= 10) keys.type("New").enter();
        keys.type("x");
        auto end = run([&] {
            game.people = c.people;
            game.status = "Город      ";
            show_hall_of_fame();
        });
        EXPECT_FALSE(end);
        EXPECT_EQ(keys.keys_left(), 0u);
        EXPECT_EQ(screens_shown(), (std::vector<std::string>{"enttop.asc", "topscore.asc"}));
        screens_shown().clear();
        // The line said after the game.
        const std::string said =
            c.place <= 10 ? "Ваше место в зале славы: " + std::to_string(c.place) : "В зал славы вы не попали.";
        EXPECT_EQ(game.end_notes.lines, std::vector<std::string>{said});
        if (c.place > 10) {
            EXPECT_EQ(read_file("scores"), before);
            continue;
        }
        auto names = names_in_file();
        ASSERT_EQ(names.size(), 10u);
        EXPECT_EQ(names[c.place - 1], "New");
        if (c.place > 1) { EXPECT_EQ(names[c.place - 2], "ruler" + std::to_string(c.place - 1)); }
        if (c.place < 10) { EXPECT_EQ(names[c.place], "ruler" + std::to_string(c.place)); }
        EXPECT_EQ(std::count(names.begin(), names.end(), "ruler10"), 0);
        auto bytes = read_file("scores");
        EXPECT_NE(bytes->find("New\r\n(Город      )\r\n" + std::to_string(c.people) + "\r\n"), std::string::npos);
    }
}

// The list is taken in file order, never sorted: the place is the first
// entry from the top with fewer people.
TEST(HallOfFamePlace, UnsortedListsKeepTheirOrder) {
    // For 60 the walk stops at the 5 in place 2, although the 50 below it is smaller as well. For
    // 5 it passes 100, the equal 5 and 50, and stops at 3: place 4. For 0 no entry is smaller,
    // hence 11.
    ScoreList list{};
    const std::int32_t counts[10] = {100, 5, 50, 3, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) list[i].people = counts[i];
    const std::pair<std::int32_t, int> cases[] = {{10, 2}, {60, 2}, {5, 4}, {4, 4}, {101, 1}, {0, 11}};
    for (auto [people, place] : cases) EXPECT_EQ(score_place(list, people), place) << people;
}

// Two copies of the list changed apart: each ruler the second copy added
// is placed into the stored list as if it entered there.
TEST(HallOfFameMerge, AddedRulersArePlacedIntoTheStoredList) {
    auto list = [](std::vector<std::pair<const char*, std::int32_t>> entries) {
        ScoreList l{};
        for (std::size_t i = 0; i < entries.size(); ++i) l[i] = {entries[i].first, "(Деревня    )", entries[i].second};
        return l;
    };
    const auto shipped = list({{"a", 900}, {"b", 500}, {"c", 100}});
    struct Case {
        const char* name;
        ScoreList stored, after, want;
    } cases[] = {
        {"the other copy's ruler kept, ours placed below it", list({{"A", 5000}, {"a", 900}, {"b", 500}, {"c", 100}}),
         list({{"B", 4000}, {"a", 900}, {"b", 500}, {"c", 100}}),
         list({{"A", 5000}, {"B", 4000}, {"a", 900}, {"b", 500}, {"c", 100}})},
        {"ours above theirs", list({{"a", 900}, {"A", 600}, {"b", 500}, {"c", 100}}),
         list({{"B", 4000}, {"a", 900}, {"b", 500}, {"c", 100}}),
         list({{"B", 4000}, {"a", 900}, {"A", 600}, {"b", 500}, {"c", 100}})},
        {"nothing added: the stored list stays", list({{"A", 5000}}), shipped, list({{"A", 5000}})},
        {"a ruler equal to one already there is added again", list({{"A", 5000}, {"a", 900}, {"b", 500}, {"c", 100}}),
         list({{"a", 900}, {"a", 900}, {"b", 500}, {"c", 100}}),
         list({{"A", 5000}, {"a", 900}, {"a", 900}, {"b", 500}, {"c", 100}})},
        {"ours no longer enters a full stored list",
         list({{"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}}),
         list({{"a", 900}, {"b", 500}, {"c", 100}, {"B", 5}}),
         list({{"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}, {"A", 9}})},
    };
    for (const auto& c : cases) {
        const auto got = merge_scores(c.stored, shipped, c.after);
        EXPECT_EQ(score_lines(got), score_lines(c.want)) << c.name;
    }
}

// Counts are compared as signed numbers: -3 is more than -10, so the ruler takes place 10 and the
// old last entry drops out.
TEST_F(HallOfFameTest, NegativeCountEntersBelowALowerOne) {
    write_scores({9, 8, 7, 6, 5, 4, 3, 2, 1, -10});
    keys.type("Neg\rx");
    run([] {
        game.people = -3;
        show_hall_of_fame();
    });
    EXPECT_EQ(names_in_file()[9], "Neg");
}

TEST_F(HallOfFameTest, ShortEmptyAndMissingLists) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"fewer than ten records",
         [] {
             write_scores({100, 50});
         }},
        {"empty file", [] { write_file("scores", ""); }},
        {"no file yet", [] { std::filesystem::remove("scores"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        keys = ScriptedBackend{};
        keys.type("Me\rx");
        auto end = run([] {
            game.people = 20;
            show_hall_of_fame();
        });
        EXPECT_FALSE(end);
        auto f = TextFile::open("scores");
        auto list = read_scores(f);
        EXPECT_TRUE(f.eof());
        int mine = 0;
        for (const auto& e : list) mine += e.name == "Me";
        EXPECT_EQ(mine, 1);
        auto bytes = read_file("scores");
        EXPECT_EQ(std::count(bytes->begin(), bytes->end(), '\n'), 30);
    }
}

// The third line should be a number. Reading fails before the first picture is shown, so no screen
// is expected, only the error code.
TEST_F(HallOfFameTest, MalformedListStopsWithError106) {
    write_file("scores", "a\r\n(x)\r\nlots\r\n");
    auto end = run([] { show_hall_of_fame(); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 106);
    EXPECT_EQ(screens_shown(), std::vector<std::string>{});
}

// One person is fewer than the last entry's 50, so no name is asked and the list is the only
// screen that reads a key. Place n stands on row n + 8: ruler1 on row 9, ruler10 on row 18.
TEST_F(HallOfFameTest, ListScreen) {
    write_scores({900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
    ScreenRecorder rec(keys);
    keys.type("x");
    run([] {
        // Text colour 8 is set beforehand; the checks below want 4 for the header and 1 for the
        // entries, so the screen must choose its own.
        set_colors(8, 7);
        game.people = 1;
        show_hall_of_fame();
    });
    ASSERT_EQ(rec.screens.size(), 1u);
    EXPECT_EQ(text_at(15, 6, 38), "=Лучшие правители=   [людей]  [статус]");
    EXPECT_EQ(attr_at(15, 6), 0x74);
    EXPECT_EQ(row_text(9), compose_row({{16, "ruler1"}, {36, "900"}, {44, "(Деревня    )"}}));
    EXPECT_EQ(row_text(18), compose_row({{16, "ruler10"}, {36, "50"}, {44, "(Деревня    )"}}));
    EXPECT_EQ(attr_at(16, 9), 0x71);
    EXPECT_EQ(attr_at(36, 18), 0x71);
}

TEST_F(HallOfFameTest, OverthrowEnding) {
    write_scores({});
    keys.type("k").type("Gone\r").type("x");
    auto end = run([] {
        game.people = 33;
        overthrow_ending();
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 0);
    EXPECT_EQ(game.end_notes.reign, ReignEnd::overthrow);
    EXPECT_EQ(screens_shown(), (std::vector<std::string>{"otstoy.asc", "enttop.asc", "topscore.asc"}));
    EXPECT_EQ(names_in_file()[0], "Gone");
}

TEST_F(HallOfFameTest, OverthrowScreenText) {
    ScreenRecorder rec(keys);
    keys.type("k");
    try {
        run([] { overthrow_ending(); });
    } catch (const ScriptExhausted&) {}
    ASSERT_GE(rec.screens.size(), 1u);
    EXPECT_EQ(rec.screens[0][18], compose_row({{30, "Вас свергли. Конец игры."}}));
}

// The write fails at its rename step, after the ruler has been placed. With 20 people against 5
// the new name would stand first, so ruler1 at the top shows that the old file was kept.
TEST_F(HallOfFameTest, UnwritableListIsARunTimeError) {
    write_scores({5});
    file_fault_hook = [](std::string_view step) { return step == "rename" ? 101 : 0; };
    keys.type("Me\rx");
    auto end = run([] {
        game.people = 20;
        show_hall_of_fame();
    });
    // The hook is shared by the whole program and would make later tests fail if left set.
    file_fault_hook = nullptr;
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 101);
    EXPECT_EQ(names_in_file()[0], "ruler1");  // the old list is intact
}

// Another program holds the folder's lock when the ruler's name has been
// typed: the game says what it waits for, takes the lock once it is let
// go however long that takes, and ends at once when the player's side goes
// meanwhile.
TEST(HallOfFameLock, WaitsWithALimitAndSaysWhy) {
    // The folder's lock as another program holds it.
    class Holder {
    public:
        Holder() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
            EXPECT_GE(fd_, 0);
            EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
        }
        ~Holder() { let_go(); }
        void let_go() {
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
        }

    private:
        int fd_;
    };
    // Counts the game's waits of the lock (its only waits of a tenth of a
    // second) and notes what row 7 shows at the first.
    class Keys : public ScriptedBackend {
    public:
        int let_go_after = -1;
        Holder* holder = nullptr;
        int lock_waits = 0;
        std::string shown;
        WaitResult sleep_micro(std::uint32_t micros) override {
            if (micros == 100000) {
                if (lock_waits++ == 0) shown = row_text(7);
                if (lock_waits == let_go_after) holder->let_go();
            }
            return ScriptedBackend::sleep_micro(micros);
        }
    };
    const std::string message = "Файл scores занят другой программой, ждём...";
    struct Case {
        const char* name;
        int let_go_after;  // waits until the other program lets go; -1 never
        int close_signal;  // the player's side goes half a second into the wait
        int want_waits;
        std::optional<int> want_end;
    } cases[] = {
        {"let go after half a second", 5, 0, 5, std::nullopt},
        // Never written without it: two games giving up together would
        // each drop the other's ruler.
        {"let go after a minute: waited for all along", 600, 0, 600, std::nullopt},
        {"SIGTERM meanwhile", -1, SIGTERM, 5, 128 + SIGTERM},
        {"window closed meanwhile", -1, SIGHUP, 5, 128 + SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copy_shipped_data();
        write_scores({900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
        const auto before = read_file("scores");
        Holder holder;
        Keys keys;
        keys.holder = &holder;
        keys.let_go_after = c.let_go_after;
        keys.type("Me").enter();
        if (c.close_signal) keys.close(c.close_signal, 450000);
        keys.type("x");
        SeededRandom random(1);
        std::optional<ProgramEnd> end;
        {
            GameInPlay in_play(keys, random);
            try {
                game.people = 60;
                show_hall_of_fame();
            } catch (const ProgramEnd& e) { end = e; }
        }
        EXPECT_EQ(keys.shown, compose_row({{19, message}}));
        EXPECT_EQ(keys.lock_waits, c.want_waits);
        EXPECT_EQ(end ? std::optional<int>(end->code) : std::nullopt, c.want_end);
        if (c.want_end) {
            EXPECT_EQ(read_file("scores"), before);
        } else {
            EXPECT_EQ(names_in_file()[9], "Me");
            EXPECT_EQ(text_at(15, 6, 18), "=Лучшие правители=");
            EXPECT_EQ(keys.keys_left(), 0u);
        }
        for (const auto& e : std::filesystem::directory_iterator("."))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

// Two games enter their rulers into one hall of fame at once, and the
// race is made certain: the first, between its read of the list and the
// rename of the list it wrote, lets the second play its whole entry (or as
// far as the second gets: waiting for the lock the first holds). No ruler
// is lost, whether the hall is one file two players' folders link to, or
// the lock was held by a third program for longer than any wait before.
TEST(HallOfFameRace, NoRulerLostToAnotherGameWritingAtOnce) {
    namespace fs = std::filesystem;
    // A game's keys for the name screen; it notes when it waits for the
    // folder's lock, and can let go of a lock held by a third program.
    class Keys : public ScriptedBackend {
    public:
        std::atomic<bool> waiting{false};
        std::function<void()> on_long_wait;
        int waits = 0;
        WaitResult sleep_micro(std::uint32_t micros) override {
            if (micros == 100000) {
                waiting = true;
                if (++waits == 300 && on_long_wait) on_long_wait();
            }
            return ScriptedBackend::sleep_micro(micros);
        }
    };
    const auto enter = [](const std::string& folder, Keys& keys, const char* name, int people) {
        const DataFolderInUse in(folder);
        keys.type(name).enter().type("x");
        SeededRandom random(1);
        GameInPlay in_play(keys, random);
        try {
            game.people = people;
            show_hall_of_fame();
        } catch (const ProgramEnd&) {}
    };
    struct Case {
        const char* what;
        bool linked;      // each game's scores a link to shared/scores
        bool held_first;  // a third program holds the lock at the start
    } cases[] = {
        {"one hall linked from two folders", true, false},
        {"the lock held by another program past ten seconds", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        for (const char* folder : {"a", "b", "shared"}) {
            fs::create_directory(folder);
            for (const auto& entry : fs::directory_iterator(KELVORAN_DATA_DIR))
                if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename());
        }
        write_scores({900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
        fs::rename("scores", "shared/scores");
        const std::string a = c.linked ? "a" : "shared", b = c.linked ? "b" : "shared";
        if (c.linked)
            for (const char* folder : {"a", "b"}) {
                fs::remove(std::string(folder) + "/scores");
                fs::create_symlink("../shared/scores", std::string(folder) + "/scores");
            }
        std::optional<FolderLock> third;
        if (c.held_first) third.emplace("shared");
        Keys first, second;
        if (c.held_first) first.on_long_wait = [&] { third.reset(); };
        std::future<void> other;
        bool second_done_in_the_gap = false;
        file_fault_hook = [&](std::string_view step) {
            if (step != "rename" || other.valid()) return 0;
            other = std::async(std::launch::async, [&] { enter(b, second, "Second", 150); });
            // Until the second game is done, or waits for the lock.
            while (other.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready && !second.waiting) {}
            second_done_in_the_gap = other.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            return 0;
        };
        enter(a, first, "First", 160);
        file_fault_hook = nullptr;
        ASSERT_TRUE(other.valid()) << "the first game wrote no list";
        other.get();
        EXPECT_FALSE(second_done_in_the_gap) << "the second game wrote while the first held the list";
        const DataFolderInUse in("shared");
        const auto names = names_in_file();
        EXPECT_NE(std::find(names.begin(), names.end(), "First"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "Second"), names.end());
        if (c.linked) {
            for (const char* folder : {"a", "b"})
                EXPECT_TRUE(fs::is_symlink(std::string(folder) + "/scores")) << folder;
        }
    }
}

}  // namespace
}  // namespace kel::test
