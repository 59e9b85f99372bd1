// read_file_bytes keeps the bytes of files that have not changed for a
// while and gives them again while the file stays the same one, unchanged.
// Whatever happens to a kept file, a read must give what reading the file
// afresh gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/file_cache.h"
#include "base/file_tap.h"
#include "base/program.h"
#include "base/text_file.h"
#include "harness.h"

namespace kel {
namespace {

struct stat stat_of(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
    return st;
}

// Writes over the start of the file without truncating it.
void write_in_place(const std::string& name, const std::string& bytes) {
    const int fd = ::open(name.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

void set_mtime(const std::string& name, const timespec& mtime) {
    const timespec times[2] = {{0, UTIME_OMIT}, mtime};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

struct Read {
    std::optional<std::string> bytes;
    int error = 0;
};

Read read_now(const std::string& name) {
    Read r;
    r.error = -1;
    r.bytes = read_file_bytes(name, &r.error);
    return r;
}

// One wait for the whole test: every file is written first, then all the
// checks run once the files are old enough to be kept.
TEST(FileCache, KeptFileFollowsEveryChange) {
    test::ScratchDir dir;
    const std::string original = "line one\r\nline two\r\n";
    const std::string same_size = "LINE ONE\r\nline 2!!\r\n";
    ASSERT_EQ(original.size(), same_size.size());

    struct Case {
        const char* name;
        std::function<void(const std::string& file)> prepare;  // before the wait
        std::function<void(const std::string& file)> change;   // after the file was kept
        std::optional<std::string> want;
        int want_error;
    };
    const std::vector<Case> cases = {
        {"unchanged", nullptr, nullptr, original, 0},
        {"rewritten in place, same size", nullptr, [&](const std::string& f) { write_in_place(f, same_size); },
         same_size, 0},
        {"rewritten in place, same size, old modification time put back", nullptr,
         [&](const std::string& f) {
             const timespec old = stat_of(f).st_mtim;
             write_in_place(f, same_size);
             set_mtime(f, old);
         },
         same_size, 0},
        {"truncated", nullptr, [](const std::string& f) { ASSERT_EQ(::truncate(f.c_str(), 4), 0); },
         original.substr(0, 4), 0},
        {"truncated, old modification time put back", nullptr,
         [&](const std::string& f) {
             const timespec old = stat_of(f).st_mtim;
             ASSERT_EQ(::truncate(f.c_str(), 4), 0);
             set_mtime(f, old);
         },
         original.substr(0, 4), 0},
        {"replaced by rename", [](const std::string& f) { test::write_file(f + ".new", "something else\r\n"); },
         [](const std::string& f) { ASSERT_EQ(std::rename((f + ".new").c_str(), f.c_str()), 0); },
         std::string("something else\r\n"), 0},
        {"replaced by rename of a file of the same size and time",
         [&](const std::string& f) {
             test::write_file(f + ".new", same_size);
             set_mtime(f + ".new", stat_of(f).st_mtim);
         },
         [](const std::string& f) { ASSERT_EQ(std::rename((f + ".new").c_str(), f.c_str()), 0); }, same_size, 0},
        {"deleted", nullptr, [](const std::string& f) { ASSERT_EQ(::unlink(f.c_str()), 0); }, std::nullopt,
         error_file_not_found},
        {"replaced by a directory", nullptr,
         [](const std::string& f) {
             ASSERT_EQ(::unlink(f.c_str()), 0);
             ASSERT_EQ(::mkdir(f.c_str(), 0755), 0);
         },
         std::nullopt, error_access_denied},
    };

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string file = "case" + std::to_string(i) + ".txt";
        test::write_file(file, original);
        if (cases[i].prepare) cases[i].prepare(file);
    }
    // Kept only once nothing has touched the file for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string file = "case" + std::to_string(i) + ".txt";
        // Read (and so kept), changed, read again: nothing else is read in
        // between, so the kept bytes are still there to be wrongly given.
        ASSERT_EQ(read_now(file).bytes, original);
        ASSERT_EQ(read_now(file).bytes, original) << "read again unchanged";
        if (c.change) c.change(file);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        for (int again = 0; again < 2; ++again) {
            const Read r = read_now(file);
            EXPECT_EQ(r.bytes, c.want) << "read " << again;
            if (!c.want) { EXPECT_EQ(r.error, c.want_error) << "read " << again; }
        }
        if (!c.want) {
            int error = -1;
            EXPECT_FALSE(TextFile::try_open(file, &error).has_value());
            EXPECT_EQ(error, c.want_error);
        } else {
            EXPECT_EQ(TextFile::try_open(file)->read_line(), c.want->substr(0, c.want->find('\r')));
        }
    }
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

// Games in many folders at once (one per thread) keep every folder's
// pictures: a second round of reads over all of them gives the very bytes
// kept in the first, none read again. And while a game on a virtual clock
// holds its data files, a kept picture is given as it was when first read,
// also to the thread's next game there, but the game's own files and
// whatever it writes are read afresh.
TEST(FileCache, ManyFoldersStayKeptAndAGameHoldsOnlyDataFiles) {
    test::ScratchDir dir;
    constexpr int folders = 15;
    constexpr int files = 36;
    auto name = [](int folder, int file) {
        return "f" + std::to_string(folder) + "/p" + std::to_string(file) + ".asc";
    };
    for (int d = 0; d < folders; ++d) {
        ASSERT_EQ(::mkdir(("f" + std::to_string(d)).c_str(), 0755), 0);
        for (int f = 0; f < files; ++f) test::write_file(name(d, f), std::string(2000, char('a' + f % 26)) + "\r\n");
    }
    test::write_file("picture.asc", "old picture\r\n");
    test::write_file("scores", "old scores\r\n");
    test::write_file("written.asc", "old written\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));

    std::vector<std::shared_ptr<const std::string>> first;
    for (int d = 0; d < folders; ++d)
        for (int f = 0; f < files; ++f) first.push_back(read_file_shared(name(d, f)));
    std::size_t again = 0;
    for (int d = 0; d < folders; ++d)
        for (int f = 0; f < files; ++f) {
            const auto bytes = read_file_shared(name(d, f));
            ASSERT_TRUE(bytes);
            EXPECT_EQ(*bytes, *first[again]);
            EXPECT_EQ(bytes, first[again]) << name(d, f) << " was read again";
            ++again;
        }

    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "held" : "not held");
        test::write_file("picture.asc", "old picture\r\n");
        test::write_file("scores", "old scores\r\n");
        test::write_file("written.asc", "old written\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        {
            DataFilesHeldForGame game(hold);
            ASSERT_EQ(read_now("picture.asc").bytes, "old picture\r\n");
            ASSERT_EQ(read_now("written.asc").bytes, "old written\r\n");
            ASSERT_EQ(TextFile::try_open("scores", nullptr, FileKind::own)->read_line(), "old scores");
            // Changed by another than this thread's games and writers.
            write_in_place("picture.asc", "new picture\r\n");
            test::write_file("scores", "new scores\r\n");
            ASSERT_EQ(write_text_file("written.asc", {"new written"}), 0);
            EXPECT_EQ(read_now("picture.asc").bytes, hold ? "old picture\r\n" : "new picture\r\n");
            EXPECT_EQ(TextFile::try_open("scores", nullptr, FileKind::own)->read_line(), "new scores");
            EXPECT_EQ(read_now("written.asc").bytes, "new written\r\n");
        }
        EXPECT_EQ(read_now("picture.asc").bytes, "new picture\r\n") << "held past the game";
        {
            // The thread's next game in the folder holds what this one held.
            DataFilesHeldForGame next_game(true);
            EXPECT_EQ(read_now("picture.asc").bytes, hold ? "old picture\r\n" : "new picture\r\n");
        }
    }
}

}  // namespace
}  // namespace kel
