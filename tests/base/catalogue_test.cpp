// The catalogue at run time: the edition's text of each literal, the
// edition per thread, the titles kept in files shown in either edition,
// and the padding that comes from a text's room.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "base/folders.h"

namespace kel {
namespace {

int english() {
    const int en = edition_of_code("en");
    EXPECT_GT(en, 0) << "no English catalogue (po/en.po)";
    return en;
}

std::string utf8(std::string_view cp866) { return cp866_to_utf8(std::string(cp866)); }

TEST(Catalogue, EachEditionShowsItsOwnText) {
    EXPECT_EQ(edition_code(0), "ru");
    EXPECT_EQ(edition_of_code("ru"), 0);
    EXPECT_EQ(edition_of_code("xx"), -1);
    EXPECT_EQ(utf8("Что будем делать?"_t), "Что будем делать?");
    {
        const EditionInUse en(english(), "en");
        EXPECT_EQ(utf8("Что будем делать?"_t), "What do we do?");
        // A text the catalogue does not list stays as the sources write it.
        const Text unlisted = "Нет в каталоге"_t;
        EXPECT_EQ(unlisted.entry, -1);
        EXPECT_EQ(utf8(unlisted), "Нет в каталоге");
        {
            const EditionInUse ru(0, "");
            EXPECT_EQ(utf8("Что будем делать?"_t), "Что будем делать?");
            EXPECT_EQ(edition_data_folder(), "");
        }
        EXPECT_EQ(edition_in_use(), english());
        EXPECT_EQ(edition_data_folder(), "en");
        // Another thread's game is in the Russian edition until it says otherwise.
        std::string other;
        std::thread([&] { other = utf8("Что будем делать?"_t); }).join();
        EXPECT_EQ(other, "Что будем делать?");
    }
    EXPECT_EQ(edition_in_use(), 0);
    // An edition that has no catalogue is the Russian one.
    const EditionInUse none(99, "");
    EXPECT_EQ(edition_in_use(), 0);
}

TEST(Catalogue, ATextBesideANumberIsWordedForIt) {
    const int en = english();
    struct Case {
        int edition;
        long long n;
        std::string shown;  // UTF-8
    } cases[] = {
        {en, 1, " foe!"},   {en, 2, " foes!"},
        {en, 0, " foes!"},  {en, -1, " foe!"},  // a loss of one is still one
        {en, 21, " foes!"}, {en, 1000000, " foes!"},
        {0, 1, " врагов!"}, {0, 5, " врагов!"},  // the Russian edition shows the sources' bytes
    };
    for (const auto& c : cases) {
        const EditionInUse edition(c.edition, "");
        const Text text = " врагов!"_p(c.n);
        EXPECT_EQ(utf8(text), c.shown) << c.n << " in " << edition_code(c.edition);
        EXPECT_EQ(text.entry, catalogue_entry(utf8_to_cp866(" врагов!")));
    }
}

TEST(Catalogue, TitlesKeptInFilesAreShownInTheEdition) {
    const int en = english();
    struct Case {
        int edition;
        std::string stored, shown;  // UTF-8
    } cases[] = {
        {en, "Деревня    ", "Village    "},
        {en, "Сам по себе", "On your own"},
        {en, "Village    ", "Village    "},
        {0, "Village    ", "Деревня    "},  // written by the English edition, read by the Russian
        {0, "Деревня    ", "Деревня    "},
        {en, "Деревня", "Village"},          // as wide as it was stored
        {en, "Вася Пупкин", "Вася Пупкин"},  // not a text of the game: as it is
        {en, "", ""},
    };
    for (const auto& c : cases) {
        const EditionInUse edition(c.edition, "");
        EXPECT_EQ(utf8(shown_text(utf8_to_cp866(c.stored))), c.shown) << c.stored << " in " << edition_code(c.edition);
    }
}

TEST(Catalogue, PaddingToTheRoomCoversTheLongestText) {
    // The warning replaces a question of 33 cells and has a room of 34 in
    // either edition, whatever its own length.
    for (int edition : {0, english()}) {
        const EditionInUse in(edition, "");
        const std::string padded_text = padded("! Маловато остается на посадку!"_t);
        EXPECT_EQ(padded_text.size(), 34u) << edition_code(edition);
        EXPECT_EQ(padded_text.find_last_not_of(' ') + 1, "! Маловато остается на посадку!"_t.size());
    }
    EXPECT_EQ(padded("ab", 4), "ab  ");
    EXPECT_EQ(padded("abcdef", 4), "abcdef");
}

}  // namespace
}  // namespace kel
