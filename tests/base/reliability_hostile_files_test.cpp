// Files that are no small regular file where the game expects one (a FIFO,
// a folder, a device, a huge sparse file, a file it may not read), two
// games writing the hall of fame in one folder, the permissions of the
// files the game replaces, the leftovers of killed writers, and typed names
// no listing shows. Each case gets the answer a player can act on, at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "base/atomic_write.h"
#include "base/cp866.h"
#include "base/file_tap.h"
#include "base/folders.h"
#include "base/program.h"
#include "base/text_file.h"
#include "console/console.h"
#include "harness.h"
#include "screens/saved_game_file.h"
#include "screens/scores_file.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

using HostileFileTest = GameTest;

// Each child gets a few seconds before an alarm kills it: a read that
// blocks must fail the test, not hang it.
constexpr unsigned child_seconds = 5;
int in_child_with_alarm(const std::function<int()>& body) { return in_child(body, {.alarm_seconds = child_seconds}); }

void expect_exit(int status, int code) {
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status) << " (14: it hung)";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), code);
}

// A file of the given size holding nothing but a hole.
void make_sparse(const std::string& name, off_t size) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// A saved game that would load, followed by blank lines up to the size.
std::string padded_save(std::size_t size) {
    std::string bytes;
    for (int i = 0; i < 21; ++i) bytes += "7\r\n";
    bytes.resize(size, ' ');
    return bytes;
}

enum class Kind { fifo, folder, device, sparse_50g, sparse_2g, just_over, at_limit, missing, unreadable };

// Puts the kind of file under the name; returns false when this machine
// cannot make it.
void make(Kind kind, const std::string& name, std::size_t limit) {
    switch (kind) {
        case Kind::fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); break;
        case Kind::folder: ASSERT_EQ(::mkdir(name.c_str(), 0755), 0); break;
        case Kind::device: ASSERT_EQ(::symlink("/dev/zero", name.c_str()), 0); break;
        case Kind::sparse_50g: make_sparse(name, 50LL << 30); break;
        case Kind::sparse_2g: make_sparse(name, 2LL << 30); break;
        case Kind::just_over: write_file(name, padded_save(limit + 1)); break;
        case Kind::at_limit: write_file(name, padded_save(limit)); break;
        case Kind::missing: break;
        case Kind::unreadable:
            write_file(name, padded_save(100));
            ASSERT_EQ(::chmod(name.c_str(), 0), 0);
            break;
    }
}

// Every read of the game: what is not a regular file within the limit is
// refused, at once and without reading it, with the error of its kind.
TEST(HostileFiles, ReadsRefuseWhatIsNoSmallRegularFile) {
    struct Case {
        const char* name;
        Kind kind;
        FileKind file;
        int error;  // 0: read
    } cases[] = {
        {"a FIFO", Kind::fifo, FileKind::edition_data, error_access_denied},
        {"a folder", Kind::folder, FileKind::edition_data, error_access_denied},
        {"a device", Kind::device, FileKind::edition_data, error_access_denied},
        {"50 GB of hole", Kind::sparse_50g, FileKind::edition_data, error_disk_read},
        {"2 GiB of hole", Kind::sparse_2g, FileKind::own, error_disk_read},
        {"a byte over the saved-game limit", Kind::just_over, FileKind::own, error_disk_read},
        {"right at the saved-game limit", Kind::at_limit, FileKind::own, 0},
        {"a byte over the picture limit", Kind::just_over, FileKind::edition_data, error_disk_read},
        {"missing", Kind::missing, FileKind::own, error_file_not_found},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "f" + std::to_string(&c - cases);
        const std::size_t limit = file_size_limit(c.file);
        make(c.kind, name, limit);
        const int status = in_child_with_alarm([&] {
            int error = -1;
            const auto bytes = read_file_bytes(name, &error, c.file);
            if (c.error == 0) return bytes && bytes->size() == limit ? 0 : 1;
            if (bytes) return 2;
            return error == c.error ? 0 : 3;
        });
        expect_exit(status, 0);
    }
}

// The load offer tells a missing game from one that is there but cannot
// be read and from one that is damaged or far too big, and asks again.
TEST_F(HostileFileTest, LoadOfferAnswersEveryKindOfFile) {
    struct Case {
        const char* typed;
        Kind kind;
        const char* message;
    } cases[] = {
        {"fifo", Kind::fifo, "! Файл есть, но не открывается"},
        {"folder", Kind::folder, "! Файл есть, но не открывается"},
        {"device", Kind::device, "! Файл есть, но не открывается"},
        {"locked", Kind::unreadable, "! Файл есть, но не открывается"},
        {"big", Kind::sparse_50g, "! Файл испорчен, не читается"},
        {"over", Kind::just_over, "! Файл испорчен, не читается"},
        {"nothere", Kind::missing, "! Нет такой сохраненной игры"},
    };
    write_file("good.sav", "7\r\n2\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        make(c.kind, std::string(c.typed) + ".sav", file_size_limit(FileKind::own));
        // As root every file can be read: the child gives up root (the
        // folder and the good game stay readable to anybody).
        ASSERT_EQ(::chmod(".", 0755), 0);
        const int status = in_child(
            [&] {
                keys = ScriptedBackend{};
                ScreenRecorder rec(keys);
                keys.type("1").type(c.typed).enter().type("good").enter();
                if (run([] { offer_load(); })) return 1;
                if (game.year != 7 || game.season != 2) return 2;
                bool shown = false;
                for (const auto& screen : rec.screens) shown = shown || screen[18].find(c.message) != std::string::npos;
                return shown ? 0 : 3;
            },
            {.alarm_seconds = child_seconds, .as_nobody = true});
        expect_exit(status, 0);
    }
}

// The hall of fame refuses a "scores" that is no small regular file with
// the run-time error of its kind, before anything is asked or shown.
TEST_F(HostileFileTest, HallOfFameStopsOnAScoresFileItCannotRead) {
    struct Case {
        const char* name;
        Kind kind;
        int error;
    } cases[] = {
        {"a FIFO", Kind::fifo, error_access_denied},
        {"a folder", Kind::folder, error_access_denied},
        {"2 GiB of hole", Kind::sparse_2g, error_disk_read},
        {"a byte over the limit", Kind::just_over, error_disk_read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("scores");
        make(c.kind, "scores", file_size_limit(FileKind::own));
        const int status = in_child_with_alarm([&] {
            keys = ScriptedBackend{};
            auto end = run([] {
                game.people = 1000;
                show_hall_of_fame();
            });
            if (!end || end->report.rfind("Runtime error " + std::to_string(c.error) + " at ", 0) != 0) return 1;
            return end->code == c.error ? 0 : 2;
        });
        expect_exit(status, 0);
    }
    fs::remove_all("scores");
}

// A picture that is a FIFO or is far too big stops the game with the
// run-time error of its kind; an ANSI picture with the renderer's message.
TEST_F(HostileFileTest, PicturesThatCannotBeRead) {
    struct Case {
        const char* name;
        Kind kind;
        bool ansi;
        int code;
    } cases[] = {
        {"text picture a FIFO", Kind::fifo, false, error_access_denied},
        {"text picture too big", Kind::sparse_2g, false, error_disk_read},
        {"ANSI picture a FIFO", Kind::fifo, true, 2},
        {"ANSI picture too big", Kind::sparse_2g, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = c.ansi ? "new_year.ans" : "main.asc";
        fs::remove(file);
        make(c.kind, file, file_size_limit(FileKind::edition_data));
        const int status = in_child_with_alarm([&] {
            keys = ScriptedBackend{};
            keys.type("x");
            auto end = run([&] {
                if (c.ansi)
                    show_ansi_screen("new_year.ans");
                else
                    show_text_screen("main.asc");
            });
            if (!end || end->code != c.code) return 1;
            if (c.ansi) return screen_contains("Ошибка открытия файла new_year.ans") ? 0 : 2;
            return end->report.rfind("Runtime error " + std::to_string(c.code) + " at ", 0) == 0 ? 0 : 3;
        });
        expect_exit(status, 0);
        fs::remove(file);
    }
}

// Files up to a picture's size are kept for the next read; larger data
// files are read afresh each time and never kept, so a folder full of them
// does not fill the memory.
TEST(HostileFiles, CacheKeepsOnlyFilesOfAPictureSize) {
    ScratchDir dir;
    constexpr int files = 40;
    const std::string big(900 * 1024, 'x');
    for (int i = 0; i < files; ++i) write_file("big" + std::to_string(i) + ".txt", big);
    write_file("picture.asc", "a picture\r\n");
    // Kept only once nothing has touched a file for a while.
    sleep(2);
    const auto in_use = [] { return mallinfo2().uordblks; };
    const std::size_t before = in_use();
    for (int i = 0; i < files; ++i) ASSERT_TRUE(read_file_bytes("big" + std::to_string(i) + ".txt"));
    EXPECT_LT(in_use(), before + 4 * big.size()) << "the large files were kept";
    const auto first = read_file_shared("picture.asc");
    EXPECT_EQ(read_file_shared("picture.asc"), first) << "the picture was not kept";
    EXPECT_NE(read_file_shared("big0.txt"), read_file_shared("big0.txt"));
}

// Two games in one folder at the name field of the hall of fame: whichever
// enters last places its ruler in the list as it is on disk then, and
// shows that list. Here the other game writes while this one's name is
// being typed.
TEST_F(HostileFileTest, HallOfFameEntryPlacedInTheListOnDisk) {
    auto list_of = [](const std::vector<std::pair<std::string, int>>& entries) {
        ScoreList l{};
        for (std::size_t i = 0; i < entries.size(); ++i) l[i] = {entries[i].first, "(Деревня    )", entries[i].second};
        return l;
    };
    const ScoreList start = list_of({{"old1", 900}, {"old2", 100}});
    struct Case {
        const char* name;
        std::function<void()> other_game;  // what the other game leaves on disk meanwhile
        std::vector<std::string> want;     // names in the file and on the screen afterwards
    } cases[] = {
        {"the other ruler above",
         [&] {
             write_text_file("scores", score_lines(list_of({{"old1", 900}, {"other", 700}, {"old2", 100}})));
         },
         {"old1", "other", "me", "old2"}},
        {"the other ruler below",
         [&] {
             write_text_file("scores", score_lines(list_of({{"old1", 900}, {"old2", 100}, {"other", 50}})));
         },
         {"old1", "me", "old2", "other"}},
        {"the list deleted meanwhile", [] { fs::remove("scores"); }, {"me"}},
        {"ten better rulers meanwhile: not entered",
         [&] {
             std::vector<std::pair<std::string, int>> ten;
             for (int i = 0; i < 10; ++i) ten.push_back({"top" + std::to_string(i), 1000 - i});
             write_text_file("scores", score_lines(list_of(ten)));
         },
         {"top0", "top1", "top2", "top3", "top4", "top5", "top6", "top7", "top8", "top9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(write_text_file("scores", score_lines(start)), 0);
        fresh_keys();
        keys.type("me").enter().type("x");
        bool done = false;
        keys.on_read_key = [&] {
            if (!done) c.other_game();
            done = true;
        };
        ASSERT_FALSE(run([] {
            game.people = 500;
            show_hall_of_fame();
        }));
        auto f = TextFile::open("scores");
        const ScoreList on_disk = read_scores(f);
        for (std::size_t i = 0; i < 10; ++i) {
            const std::string want = i < c.want.size() ? c.want[i] : "";
            EXPECT_EQ(on_disk[i].name, want) << "entry " << i + 1;
            EXPECT_EQ(text_at(16, static_cast<int>(i) + 9, 5), (want + "     ").substr(0, 5)) << "row " << i + 9;
        }
    }
}

// A file the game replaces keeps its permissions and group; a new one gets
// what the umask leaves.
TEST(HostileFiles, ReplacedFilesKeepTheirMode) {
    ScratchDir dir;
    struct Case {
        const char* name;
        bool exists;
        mode_t mode;  // of the file there
        mode_t umask;
        mode_t want;
    } cases[] = {
        {"private list under umask 077", true, 0600, 077, 0600},
        {"group-readable list under umask 022", true, 0640, 022, 0640},
        {"read-only list", true, 0444, 022, 0444},
        {"world-writable list under umask 077", true, 0666, 077, 0666},
        {"new file under umask 077", false, 0, 077, 0600},
        {"new file under umask 002", false, 0, 002, 0664},
        {"new file under umask 022", false, 0, 022, 0644},
    };
    const mode_t old_mask = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("scores");
        if (c.exists) {
            write_file("scores", "old\r\n");
            ASSERT_EQ(::chmod("scores", c.mode), 0);
        }
        ::umask(c.umask);
        EXPECT_EQ(write_text_file("scores", {"new"}), 0);
        ::umask(022);
        struct stat st {};
        ASSERT_EQ(::stat("scores", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.want) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(read_file("scores"), "new\r\n");
    }
    // The group too, where the writer may give it (root may give any).
    if (geteuid() == 0) {
        write_file("scores", "old\r\n");
        ASSERT_EQ(::chown("scores", 0, 4242), 0);
        EXPECT_EQ(write_text_file("scores", {"new"}), 0);
        struct stat st {};
        ASSERT_EQ(::stat("scores", &st), 0);
        EXPECT_EQ(st.st_gid, 4242u);
    }
    ::umask(old_mask);
}

// A hall of fame or a saved game that is a symbolic link (to a folder
// several players share) is written through to its target, atomically
// beside it, and stays a link; a target that is no regular file, a loop or
// a folder that is not there is refused, and the link stays as it was.
TEST(HostileFiles, SymlinkedFilesWrittenThroughToTheirTarget) {
    ScratchDir dir;
    const std::string shared = dir.path() + "/shared";
    struct Case {
        const char* name;
        std::function<void()> make;  // makes "game/scores" and what it points to
        const char* target;          // relative to the scratch folder; null: refused
        int error;
    };
    const std::vector<Case> cases = {
        {"relative link to a shared list",
         [] {
             write_file("shared/scores", "old\r\n");
             ASSERT_EQ(::chmod("shared/scores", 0664), 0);
             ASSERT_EQ(::symlink("../shared/scores", "game/scores"), 0);
         },
         "shared/scores", 0},
        {"absolute link, and what a killed writer left beside the target an hour ago",
         [&] {
             write_file("shared/scores", "old\r\n");
             ASSERT_EQ(::symlink((shared + "/scores").c_str(), "game/scores"), 0);
             write_file("shared/.scores.tmpKILLED", "half");
             const timespec hour_ago{std::time(nullptr) - 3600, 0};
             const timespec times[2] = {hour_ago, hour_ago};
             ASSERT_EQ(::utimensat(AT_FDCWD, "shared/.scores.tmpKILLED", times, 0), 0);
         },
         "shared/scores", 0},
        {"link to a link",
         [] {
             write_file("shared/list", "old\r\n");
             ASSERT_EQ(::symlink("list", "shared/scores"), 0);
             ASSERT_EQ(::symlink("../shared/scores", "game/scores"), 0);
         },
         "shared/list", 0},
        {"link to a list not made yet", [] { ASSERT_EQ(::symlink("../shared/scores", "game/scores"), 0); },
         "shared/scores", 0},
        {"link to a device", [] { ASSERT_EQ(::symlink("/dev/null", "game/scores"), 0); }, nullptr, error_access_denied},
        {"link to a folder", [] { ASSERT_EQ(::symlink("../shared", "game/scores"), 0); }, nullptr, error_access_denied},
        {"links in a loop",
         [] {
             ASSERT_EQ(::symlink("../shared/scores", "game/scores"), 0);
             ASSERT_EQ(::symlink("../game/scores", "shared/scores"), 0);
         },
         nullptr, error_path_not_found},
        {"link into a folder that is not there", [] { ASSERT_EQ(::symlink("../gone/scores", "game/scores"), 0); },
         nullptr, error_file_not_found},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("game");
        fs::remove_all("shared");
        fs::create_directory("game");
        fs::create_directory("shared");
        c.make();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const std::string link_before = fs::read_symlink("game/scores").string();
        {
            DataFolderInUse folder("game");
            EXPECT_EQ(write_text_file("scores", {"new"}), c.error);
        }
        if (!fs::is_symlink("game/scores")) {
            ADD_FAILURE() << "the link was replaced by a file";
            continue;
        }
        EXPECT_EQ(fs::read_symlink("game/scores").string(), link_before);
        if (c.target) {
            EXPECT_EQ(read_file(c.target), "new\r\n");
            EXPECT_EQ(read_file("game/scores"), "new\r\n");
        }
        if (std::string(c.name) == "relative link to a shared list") {
            struct stat st {};
            ASSERT_EQ(::stat("shared/scores", &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0664u) << "the shared list lost its mode";
        }
        for (const char* folder : {"game", "shared"})
            for (const auto& e : fs::directory_iterator(folder))
                EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode)) << "/dev/null was replaced";
}

// Temporary files of writers killed before their rename are removed at the
// next start once they are a minute old; anything else stays.
TEST_F(HostileFileTest, StaleTemporaryFilesRemovedAtStart) {
    auto age = [](const std::string& name, int seconds) {
        const timespec when{std::time(nullptr) - seconds, 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    struct Case {
        const char* name;
        int age;
        bool removed;
    } cases[] = {
        {".scores.tmpAb12Cd", 120, true},
        {".slot.sav.tmpXYZ789", 3600, true},
        {".scores.tmpQw34Er", 10, false},  // another game may be writing it now
        {".hidden", 3600, false},
        {"scores.tmpAb12Cd", 3600, false},
        {".scores.tmpAb12", 3600, false},
        {".scores.tmpAb12Cd.sav", 3600, false},
        // Of the same form, but of no file the game writes: another
        // program's, never the game's to remove.
        {".thesis.tmpAB12CD", 3600, false},
        {".sav.tmpAB12CD", 3600, false},
        {".scores.bak.tmpAB12CD", 3600, false},
    };
    for (const auto& c : cases) {
        write_file(c.name, "x\r\n");
        age(c.name, c.age);
    }
    ASSERT_EQ(::mkdir(".dir.tmpABCDEF", 0755), 0);
    age(".dir.tmpABCDEF", 3600);
    keys.type(" ").esc();
    const ProgramEnd end = run_program_with();
    EXPECT_EQ(end.code, 0);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(".dir.tmpABCDEF"));
}

// A folder found clear of temporaries is not listed again at the next
// start while it stays unchanged; a temporary that a killed writer leaves
// in it afterwards is still found, once it is a minute old. So too in a
// folder found clear just after a write in it (a game that has just
// written the hall of fame).
TEST(HostileFiles, TemporaryLeftInAFolderFoundClearIsRemoved) {
    for (const bool settled : {true, false}) {
        SCOPED_TRACE(settled ? "folder unchanged for a while" : "folder just written");
        ScratchDir dir;
        fs::create_directory("game");
        write_file("game/scores", "old\r\n");
        if (settled) sleep(2);
        EXPECT_EQ(remove_stale_temporaries("game"), 0);
        EXPECT_EQ(remove_stale_temporaries("game"), 0);
        write_file("game/.scores.tmpABCDEF", "half");
        const timespec old{std::time(nullptr) - 120, 0};
        const timespec times[2] = {old, old};
        ASSERT_EQ(::utimensat(AT_FDCWD, "game/.scores.tmpABCDEF", times, 0), 0);
        EXPECT_EQ(remove_stale_temporaries("game"), 1);
        EXPECT_FALSE(fs::exists("game/.scores.tmpABCDEF"));
    }
}

// Names no listing shows as they are: refused like a name with a path.
TEST(HostileFiles, SaveNamesWithControlBytesOrOnlyBlanks) {
    std::vector<std::string> refused = {" ", "        ", std::string("a\x7f"), std::string("\x1b[2J")};
    for (int b = 1; b < 32; ++b) refused.push_back("ab" + std::string(1, static_cast<char>(b)));
    for (const auto& name : refused) EXPECT_FALSE(is_plain_save_name(name)) << cp866_to_utf8(name);
    for (const std::string name : {"a b", " lead", "tail ", "x", "игра1"})
        EXPECT_TRUE(is_plain_save_name(utf8_to_cp866(name))) << name;
}

// At the save screen the refused names get the message and the name is
// asked again; nothing is written under them.
TEST_F(HostileFileTest, SaveScreenRefusesBlankAndControlNames) {
    for (const std::string typed : {"   ", "a\x7f"}) {
        SCOPED_TRACE(cp866_to_utf8(typed));
        fresh_keys();
        ScreenRecorder rec(keys);
        keys.type(typed).enter().type("ok").enter();
        auto end = run([] { save_game(); });
        ASSERT_TRUE(end);
        EXPECT_EQ(end->code, 0);
        bool shown = false;
        for (const auto& screen : rec.screens)
            shown = shown || screen[17].find("! Таким именем файл не назвать") != std::string::npos;
        EXPECT_TRUE(shown);
        EXPECT_FALSE(fs::exists(cp866_to_utf8_text(typed) + ".sav"));
        EXPECT_TRUE(fs::exists("ok.sav"));
        fs::remove("ok.sav");
    }
}

}  // namespace
}  // namespace kel::test
