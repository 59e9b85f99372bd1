// Screens of the English edition: the hall of fame of either edition's
// files, the list an edition ships, names typed in latin letters, and a
// text the edition places elsewhere.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "console/console.h"
#include "harness.h"
#include "model/game_state.h"
#include "screens/scores_file.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// The blank pictures in the English edition's folder too.
class EnglishScreensTest : public GameTest {
protected:
    EnglishScreensTest() {
        fs::create_directory("en");
        for (const auto& entry : fs::directory_iterator("."))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path("en") / entry.path().filename());
    }
    const int en = edition_of_code("en");
};

void write_scores(const std::string& name, const std::vector<std::vector<std::string>>& records) {
    std::vector<std::string> lines;
    for (const auto& r : records) lines.insert(lines.end(), r.begin(), r.end());
    write_lines(name, lines);
}

TEST_F(EnglishScreensTest, HallOfFameShowsTitlesInTheEditionAndNamesAsTyped) {
    ASSERT_GT(en, 0);
    // One record written by the Russian edition, one by the English.
    write_scores("scores", {{"Вася", "(Город      )", "900"}, {"Joe", "(Village    )", "500"}});
    for (const auto& [edition, header, city, village] :
         {std::tuple{0, "=Лучшие правители=   [людей]  [статус]", "(Город      )", "(Деревня    )"},
          std::tuple{en, "=Greatest Rulers=    [people] [status]", "(City       )", "(Village    )"}}) {
        SCOPED_TRACE(edition_code(edition));
        const EditionInUse in(edition, edition ? "en" : "");
        fresh_keys().type("x");
        run([] {
            game.people = 0;  // enters no list: only shown
            show_hall_of_fame();
        });
        EXPECT_EQ(text_at(15, 6, 38), header);
        EXPECT_EQ(row_text(9), compose_row({{16, "Вася"}, {36, "900"}, {44, city}}));
        EXPECT_EQ(row_text(10), compose_row({{16, "Joe"}, {36, "500"}, {44, village}}));
    }
}

// The list is read and its titles worded once while the file stays the
// same; a list changed between two reigns is shown as it is now.
TEST_F(EnglishScreensTest, TheListShownIsTheFileAsItIsNow) {
    ASSERT_GT(en, 0);
    const EditionInUse in(en, "en");
    for (const auto& [name, status, count, shown] : {std::tuple{"Вася", "(Город      )", "900", "(City       )"},
                                                     std::tuple{"Петя", "(Деревня    )", "700", "(Village    )"}}) {
        SCOPED_TRACE(name);
        write_scores("scores", {{name, status, count}});
        fresh_keys().type("x");
        run([] {
            game.people = 0;
            show_hall_of_fame();
        });
        EXPECT_EQ(row_text(9), compose_row({{16, name}, {36, count}, {44, shown}}));
    }
}

TEST_F(EnglishScreensTest, ARulerEntersInLatinLettersAndTheTitleIsKeptInRussian) {
    ASSERT_GT(en, 0);
    write_scores("scores", {{"Вася", "(Город      )", "900"}});
    const EditionInUse in(en, "en");
    keys.type("Bob the 2nd").enter().type("x");
    run([] {
        game.people = 450;
        game.status = "Город      "_k;
        show_hall_of_fame();
    });
    EXPECT_EQ(row_text(9), compose_row({{16, "Вася"}, {36, "900"}, {44, "(City       )"}}));
    EXPECT_EQ(row_text(10), compose_row({{16, "Bob the 2nd"}, {36, "450"}, {44, "(City       )"}}));
    const auto bytes = read_file("scores");
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("Bob the 2nd\r\n" + std::string("(Город      )"_k) + "\r\n450\r\n"), std::string::npos);
}

TEST_F(EnglishScreensTest, AFirstHallOfFameIsTheOneTheEditionShips) {
    ASSERT_GT(en, 0);
    fs::remove("scores");
    write_scores("en/scores", {{"Shipped Sam", "(Township   )", "300"}});
    const auto shipped = read_file("en/scores");
    const EditionInUse in(en, "en");
    keys.type("Me").enter().type("x");
    run([] {
        game.people = 40;
        show_hall_of_fame();
    });
    EXPECT_EQ(row_text(9), compose_row({{16, "Shipped Sam"}, {36, "300"}, {44, "(Township   )"}}));
    EXPECT_EQ(row_text(10), compose_row({{16, "Me"}, {36, "40"}, {44, "(Village    )"}}));
    // The list is written to the player's folder; the edition's stays as shipped.
    auto f = TextFile::open("scores");
    EXPECT_EQ(read_scores(f)[0].name, "Shipped Sam");
    EXPECT_EQ(read_file("en/scores"), shipped);
}

// The English guide as shipped, paged through from the information menu:
// every page in English, and the menu back after the last.
TEST_F(EnglishScreensTest, TheEnglishGuidePagedThrough) {
    ASSERT_GT(en, 0);
    // Removed first: the C++ library of Windows' MinGW cannot copy over a file.
    for (const char* name : {"kelvoran.txt", "readme.asc", "papirus.asc"}) {
        fs::remove(fs::path("en") / name);
        fs::copy_file(fs::path(KELVORAN_DATA_DIR) / "en" / name, fs::path("en") / name);
    }
    const auto text = read_file("en/kelvoran.txt");
    ASSERT_TRUE(text);
    int pages = 0;
    bool after_marker = true;  // a last line that is a marker opens no page
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find("\r\n", start);
        if (end == std::string::npos) end = text->size();
        const std::string line = text->substr(start, end - start);
        if (after_marker) ++pages;
        after_marker = line == "\x04" || line == " \x04";
        start = end + 2;
    }
    ASSERT_GE(pages, 10);
    const EditionInUse in(en, "en");
    ScreenRecorder rec(keys);
    keys.type("9");
    for (int p = 0; p < pages; ++p) keys.type(" ");
    keys.type("0");
    run([] { show_info_menu(); });
    ASSERT_EQ(static_cast<int>(rec.screens.size()), pages + 2);
    for (int p = 1; p <= pages; ++p) {
        std::string page;
        for (const auto& row : rec.screens[p]) page += row + "\n";
        EXPECT_EQ(page.find_first_of("\xD0\xD1"), std::string::npos) << "page " << p << " holds Cyrillic:\n" << page;
        EXPECT_NE(page.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << "page " << p << " is empty";
    }
    EXPECT_NE(rec.screens.back()[5].find("1 - Intelligence"), std::string::npos);
    EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(EnglishScreensTest, AnEditionPlacesATextWhereItsCatalogueSays) {
    ASSERT_GT(en, 0);
    // The land market's title, centred anew in its box for the English words.
    for (const auto& [edition, col, text] :
         {std::tuple{0, 58, "Покупка/продажа земли"}, std::tuple{en, 59, "Buying/selling land"}}) {
        const EditionInUse in(edition, edition ? "en" : "");
        run([] { write_at(58, 3, "Покупка/продажа земли"_t); });
        EXPECT_EQ(row_text(3), compose_row({{col, text}})) << edition_code(edition);
    }
}

}  // namespace
}  // namespace kel::test
