// The folder of recordings: each reign its own new file, the newest kept,
// and never the one being written removed, whatever the clock did.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "replay/recording_folder.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

std::string stamp_in(int years_from_now) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    t.tm_year += years_from_now;
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &t);
    return buf;
}

TEST(RecordingFolder, TheRecordingBegunIsKeptAndSortsLast) {
    struct Case {
        const char* what;
        std::vector<std::string> there;  // names in replays/ before the reign
    };
    std::vector<std::string> ahead, behind, last_of_a_second;
    // A clock once ahead (or a time zone left for one behind it): every
    // name sorts after the time now.
    const std::string a_year_on = stamp_in(1);
    for (int i = 0; i < 60; ++i) ahead.push_back(a_year_on + (i < 10 ? "-0" : "-") + std::to_string(i) + ".rec");
    for (int i = 0; i < 60; ++i) behind.push_back("20200101-0000" + std::to_string(10 + i) + "-00.rec");
    last_of_a_second = {stamp_in(2) + "-98.rec", stamp_in(2) + "-99.rec"};
    const Case cases[] = {
        {"names ahead of the clock", ahead},
        {"names behind it", behind},
        {"the newest second full", last_of_a_second},
        {"an empty folder", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        fs::create_directory("replays");
        for (const auto& name : c.there) write_file("replays/" + name, "kelvoran recording 1\n");
        auto file = new_recording("replays", 50);
        ASSERT_TRUE(file);
        file->write("kelvoran recording 1\n");
        const std::string mine = fs::path(file->path()).filename().string();
        const auto names = recordings_in("replays");
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), mine) << "the new recording does not sort last";
        EXPECT_TRUE(fs::exists(file->path())) << "the recording being written was removed";
        EXPECT_EQ(names.size(), std::min<std::size_t>(c.there.size() + 1, 50));
        // The oldest went: what is left of those there is their newest.
        for (std::size_t i = 0; i + 1 < names.size(); ++i)
            EXPECT_EQ(names[i], c.there[c.there.size() - (names.size() - 1) + i]);
        // The next reign's sorts after this one.
        auto next = new_recording("replays", 50);
        ASSERT_TRUE(next);
        EXPECT_GT(fs::path(next->path()).filename().string(), mine);
        EXPECT_TRUE(fs::exists(next->path()));
    }
}

}  // namespace
}  // namespace kel::test
