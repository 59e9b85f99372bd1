/*
 * Drives show_info_menu with scripted keys and checks what it leaves on the screen. The keys are
 * queued first, then run plays the menu until a 0 leaves it or the program ends. Where a
 * ScreenRecorder is attached it keeps one screen for each key read, so the first and last are the
 * menu and those between are the report or guide pages. All tests share the fixture's keys and
 * game, so loops over cases replace the key script on every round.
 */
#include <gtest/gtest.h>

#include "base/cp866.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "harness.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

using InfoMenuTest = GameTest;

TEST_F(InfoMenuTest, MenuTextsAndZeroReturns) {
    keys.type("0");
    run([] {
        set_colors(1, 7);
        show_info_menu();
    });
    EXPECT_EQ(text_at(24, 6, 16), "1 - Разведданные");
    EXPECT_EQ(text_at(24, 7, 26), "2 - Дополнительные расходы");
    EXPECT_EQ(text_at(24, 18, 25), "9 - Read Me (инфо о игре)");
    // Blue (1) on light grey (7) packs into 0x71, background in the high half: the menu is drawn
    // in the colours its caller set.
    EXPECT_EQ(attr_at(24, 6), 0x71);
    EXPECT_EQ(game.last_key, '0');
}

TEST_F(InfoMenuTest, F1AndOtherKeysOnlyRedrawTheMenu) {
    keys.f1().type("x").type("0");
    run([] { show_info_menu(); });
    // F1 is an extended key and costs two reads. The menu is drawn once at the start, once after
    // each half of F1 and once after x, which makes four; 0 leaves without another draw.
    EXPECT_EQ(screens_shown(), std::vector<std::string>(4, "papirus.asc"));
}

TEST_F(InfoMenuTest, IntelligenceReport) {
    ScreenRecorder rec(keys);
    // 1 opens the report, x closes it and 0 leaves the menu, hence three screens with the report
    // at index 1.
    keys.type("1x0");
    run([] {
        game.people = 123;
        // A negative amount is printed with its sign, so the row reads "- -4".
        game.land = -4;
        game.weed = 56;
        game.bottles = 7;
        game.relations = 61;
        show_info_menu();
    });
    ASSERT_EQ(rec.screens.size(), 3u);
    const auto& rows = rec.screens[1];
    EXPECT_EQ(rows[4], compose_row({{10, "Наша тусовка:"}, {47, "Соседняя тусовка:"}}));
    EXPECT_EQ(rows[6], compose_row({{15, "Людей - 123чел."}, {44, "Людей - 35чел. (все алкаши)"}}));
    EXPECT_EQ(rows[7], compose_row({{15, "Земли - -4га."}, {44, "Земли - 60га."}}));
    EXPECT_EQ(rows[8], compose_row({{15, "Травки - 56т."}, {44, "Жидкой валюты - 200 бутылок."}}));
    EXPECT_EQ(rows[9], compose_row({{15, "Валюты - 7 бутылок"}}));
    EXPECT_EQ(rows[10], compose_row({{44, "Отношение к нам: Дружеское"}}));
    EXPECT_EQ(screens_shown(), (std::vector<std::string>{"papirus.asc", "book.asc", "papirus.asc"}));
}

TEST_F(InfoMenuTest, AttitudeWords) {
    // Both ends of each word's range are tried, for example 41 and 60, then one value on either
    // side of 0 to 100, where no word is shown.
    const std::pair<int, const char*> cases[] = {
        {0, "Пасть порву!!!"},
        {10, "Пасть порву!!!"},
        {11, "Очень хреновое"},
        {20, "Очень хреновое"},
        {21, "Хреновое!"},
        {30, "Хреновое!"},
        {31, "Холодное"},
        {40, "Холодное"},
        {41, "Нормальное"},
        {60, "Нормальное"},
        {61, "Дружеское"},
        {75, "Дружеское"},
        {76, "Братаны!!!"},
        {100, "Братаны!!!"},
        {-1, ""},
        {101, ""},
    };
    for (auto [relations, word] : cases) {
        keys = ScriptedBackend{};
        ScreenRecorder rec(keys);
        keys.type("1x0");
        // The value is copied under a new name because C++17 does not let a lambda capture a
        // structured binding directly.
        run([r = relations] {
            game.relations = r;
            show_info_menu();
        });
        ASSERT_EQ(rec.screens.size(), 3u);
        EXPECT_EQ(rec.screens[1][10],
                  compose_row({{44, "Отношение к нам:" + (*word ? std::string(" ") + word : std::string())}}))
            << relations;
    }
}

TEST_F(InfoMenuTest, ExpensesShowOnlyWhatIsHired) {
    // An expense that is not hired leaves its row blank and the others do not move up: in the last
    // case the squad stays on row 6 and the protection on row 8.
    struct Case {
        std::uint8_t punks, squad, agri, protection, culture;
        std::vector<std::string> rows;  // rows 5..9
    } cases[] = {
        {0, 0, 0, 0, 0, {"", "", "", "", ""}},
        {1,
         1,
         1,
         1,
         1,
         {"        Расходы на панков: 14т", "        Отряд борьбы с крысом: 20т", "        Министр с\\х: 2т",
          "        \"Крыша\" от ментов: 3 бут. водки", "        Министр культуры: 3т."}},
        {0,
         1,
         0,
         1,
         0,
         {"", "        Отряд борьбы с крысом: 20т", "", "        \"Крыша\" от ментов: 3 бут. водки", ""}},
    };
    for (const auto& c : cases) {
        keys = ScriptedBackend{};
        ScreenRecorder rec(keys);
        keys.type("2x0");
        run([&] {
            game.has_punks = c.punks;
            // Set even when there are no punks, so the first case proves that the flag decides
            // whether the row appears, not the amount.
            game.punk_upkeep = 14;
            game.has_rat_squad = c.squad;
            game.has_agri_minister = c.agri;
            game.has_protection = c.protection;
            game.has_culture_minister = c.culture;
            show_info_menu();
        });
        ASSERT_EQ(rec.screens.size(), 3u);
        std::vector<std::string> rows(rec.screens[1].begin() + 4, rec.screens[1].begin() + 9);
        EXPECT_EQ(rows, c.rows);
    }
}

using GuideTest = GameTest;

// A marker line ends one page and picks the look of the next: code 4 alone gives the readme
// picture with text indented by four, a space before it gives a bare page with no indent. The
// first page has the picture without any marker.
const std::string backdrop = "\x04\r\n";
const std::string plain = " \x04\r\n";

TEST_F(GuideTest, BackdropAndPlainPages) {
    keys = ScriptedBackend{};
    ScriptedBackend& k = keys;
    write_file("kelvoran.txt", "page one\r\nsecond line\r\n" + plain + "plain page\r\n" + backdrop + "third\r\n");
    write_lines("readme.asc", {"READMEPIC"});
    ScreenRecorder rec(k);
    k.type("9").type("  ").type("x").type("0");
    run([] { show_info_menu(); });
    ASSERT_EQ(rec.screens.size(), 5u);
    const auto& p1 = rec.screens[1];
    EXPECT_EQ(p1[0], "READMEPIC");
    EXPECT_EQ(p1[4], "    page one");
    EXPECT_EQ(p1[5], "    second line");
    EXPECT_EQ(p1[6], "");
    const auto& p2 = rec.screens[2];
    EXPECT_EQ(p2[0], "");
    EXPECT_EQ(p2[4], "plain page");
    const auto& p3 = rec.screens[3];
    EXPECT_EQ(p3[0], "READMEPIC");
    EXPECT_EQ(p3[4], "    third");
    EXPECT_EQ(game.last_key, '0');
    EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(GuideTest, EndsAndLeaves) {
    struct Case {
        const char* name;
        std::string guide;
        std::function<void(ScriptedBackend&)> page_keys;
        int page_reads;  // key reads on guide pages (an extended key is two)
    } cases[] = {
        {"last line a marker shows no empty page", "a\r\n" + backdrop, [](ScriptedBackend& k) { k.type("x"); }, 1},
        {"no marker at the end: last lines are a page", "a\r\n" + plain + "b\r\n",
         [](ScriptedBackend& k) { k.type("xx"); }, 2},
        {"Esc leaves from the first page", "a\r\n" + plain + "b\r\n", [](ScriptedBackend& k) { k.esc(); }, 1},
        {"extended 27 leaves like Esc", "a\r\n" + plain + "b\r\n", [](ScriptedBackend& k) { k.extended(27); }, 2},
        {"extended key turns the page", "a\r\n" + plain + "b\r\n", [](ScriptedBackend& k) { k.extended(80).type("x"); },
         3},
        {"empty guide returns at once", "", [](ScriptedBackend&) {}, 0},
        {"no markers and 40 lines",
         [] {
             std::string s;
             for (int i = 0; i < 40; ++i) s += "line\r\n";
             return s;
         }(),
         [](ScriptedBackend& k) { k.type("x"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keys = ScriptedBackend{};
        write_file("kelvoran.txt", c.guide);
        ScreenRecorder rec(keys);
        keys.type("9");
        c.page_keys(keys);
        keys.type("0");
        auto end = run([] { show_info_menu(); });
        EXPECT_FALSE(end);
        // The two extra screens are the menu before and after the guide. An extended key and then
        // x make 3 reads, so 5 screens; an empty guide leaves just the 2.
        EXPECT_EQ(static_cast<int>(rec.screens.size()), c.page_reads + 2);
        EXPECT_EQ(keys.keys_left(), 0u);
        EXPECT_EQ(game.last_key, '0');
    }
}

TEST_F(InfoMenuTest, MissingGuideIsARunTimeError) {
    std::remove("kelvoran.txt");
    // No 0 follows, since the program ends inside the guide with error 2, file not found, and
    // never returns to the menu.
    keys.type("9");
    auto end = run([] { show_info_menu(); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 2);
}

}  // namespace
}  // namespace kel::test
