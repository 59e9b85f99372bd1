#include <gtest/gtest.h>

#include <string>

#include "base/cp866.h"
#include "game/kept_files.h"

namespace kel::test {
namespace {

// A hall of fame file of [name, people] entries, as the game writes it.
std::string scores_file(std::vector<std::pair<std::string, int>> entries) {
    std::string out;
    for (std::size_t i = 0; i < 10; ++i) {
        const auto e = i < entries.size() ? entries[i] : std::pair<std::string, int>{"", 0};
        out += utf8_to_cp866(e.first) + "\r\n" + (e.first.empty() ? "" : "(Город      )") + "\r\n" +
               std::to_string(e.second) + "\r\n";
    }
    return out;
}

TEST(KeptFiles, TwoHallsOfFameChangedApartKeepBothRulers) {
    const auto before = scores_file({{"Иван", 500}, {"Пётр", 10}});
    const auto stored = scores_file({{"Первый", 5000}, {"Иван", 500}, {"Пётр", 10}});
    const auto after = scores_file({{"Второй", 4000}, {"Иван", 500}, {"Пётр", 10}});
    EXPECT_EQ(merged_scores_file(stored, before, after),
              scores_file({{"Первый", 5000}, {"Второй", 4000}, {"Иван", 500}, {"Пётр", 10}}));
    // A list the game would stop at (a count that is no number) is never
    // merged, whichever of the three it is.
    const std::string broken = "a\r\n(x)\r\nlots\r\n";
    EXPECT_EQ(merged_scores_file(broken, before, after), std::nullopt);
    EXPECT_EQ(merged_scores_file(stored, broken, after), std::nullopt);
    EXPECT_EQ(merged_scores_file(stored, before, broken), std::nullopt);
}

// What the load field loads: numbers, the ones missing at the file's end
// read as 0 (an empty file too); a line that is not a number is refused.
TEST(KeptFiles, ASavedGameIsWhatTheLoadFieldLoads) {
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += std::to_string(i) + "\r\n";
    EXPECT_TRUE(reads_as_saved_game(lines + "-7\r\n"));
    EXPECT_TRUE(reads_as_saved_game(lines));
    EXPECT_TRUE(reads_as_saved_game(""));
    EXPECT_FALSE(reads_as_saved_game(lines + "seven\r\n"));
    EXPECT_FALSE(reads_as_saved_game("1\r\n1\r\nx\r\n"));
}

// A saved game brought from elsewhere gets the file that the load field's
// name opens, or none when no name the field takes leads to it.
TEST(KeptFiles, AnUploadedSaveIsKeptOnlyUnderANameTheLoadFieldTypes) {
    using namespace std::string_literals;
    const std::pair<std::string, const char*> cases[] = {
        {"web1.sav", "web1.sav"},
        {"UPPER.SAV", "UPPER.sav"},  // typed as UPPER, looked for as UPPER.sav
        {"Вася.Sav", "Вася.sav"},
        {"12345678.sav", "12345678.sav"},
        {"a.b.sav", "a.b.sav"},
        {"╔═╗ x.sav", "╔═╗ x.sav"},  // box-drawing characters are taken
        {"123456789.sav", nullptr},  // nine: the field holds eight
        {"a\0b.sav"s, nullptr},
        {"a\tb.sav", nullptr},
        {"Ёлка.sav", nullptr},              // the last row of the code page is not taken
        {"\xF0\x9F\x98\x80.sav", nullptr},  // an emoji
        {"\xFF.sav", nullptr},              // not UTF-8
        {".x.sav", nullptr},
        {"   .sav", nullptr},
        {".sav", nullptr},
        {"sav", nullptr},
        {"game.txt", nullptr},
        {"a\\b.sav", nullptr},
    };
    for (const auto& [file, want] : cases) {
        const auto got = kept_save_file_name(file);
        if (want) {
            EXPECT_EQ(got, std::optional<std::string>(want)) << file;
        } else {
            EXPECT_EQ(got, std::nullopt) << file;
        }
    }
}

}  // namespace
}  // namespace kel::test
