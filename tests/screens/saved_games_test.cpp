/*
 * Plays the save screen and the load offer with scripted keys, then looks at what they leave
 * behind. Each test queues its keys before calling run, which gives back the program's end if
 * there was one. A save that succeeds ends the program with code 0, while a cancelled save and the
 * load offer return to their caller. The results are read from the files in the current folder,
 * the fields of game and the screen's cells. The failure and race tests set the global
 * file_fault_hook and must clear it again.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>

#include "base/atomic_write.h"
#include "base/cp866.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "game/game_in_play.h"
#include "harness.h"
#include "model/random.h"
#include "screens/saved_game_file.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

using SavedGamesTest = GameTest;

// A state whose values show a line out of place or a number cut short. The twelve counts after the
// flags all differ, so two of them swapped would change the file. Several stand at or beyond an
// edge: 65536 needs more than 16 bits, and relations -7 and punk_mood 150 lie outside 0..100, so a
// loader that clamped them would fail the round trip.
GameState odd_state() {
    GameState s;
    s.year = 255;
    s.season = 3;
    s.has_rat_squad = 1;
    s.has_agri_minister = 0;
    s.has_culture_minister = 1;
    s.has_punks = 1;
    s.at_war = 1;
    s.has_protection = 0;
    s.revolution_won = 1;
    s.people = 70000;
    s.weed = -12;
    s.land = 2147483647;
    // The lowest 32-bit value is written as a difference because 2147483648 alone does not fit an
    // int, and the minus sign would be applied only afterwards.
    s.bottles = -2147483647 - 1;
    s.sown = 65536;
    s.food_given = -1;
    s.nb_people = 123456;
    s.nb_land = 0;
    s.nb_bottles = 99;
    s.relations = -7;
    s.punk_mood = 150;
    s.punk_upkeep = 18;
    return s;
}

// Compares only what goes into the file, so fields that are not saved, such as status, may differ.
// A field left out of saved_game_lines would go unnoticed here; the byte-for-byte check in the
// next test covers that.
void expect_same_saved_fields(const GameState& a, const GameState& b) {
    EXPECT_EQ(saved_game_lines(a), saved_game_lines(b));
}

TEST_F(SavedGamesTest, SaveWritesTwentyOneLinesAndEnds) {
    keys.type("slot").enter();
    auto end = run([] {
        game = odd_state();
        // Foreground 8 on background 7 makes the attribute 0x78 expected of the frame's top left
        // corner below.
        set_colors(8, 7);
        save_game();
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 0);
    EXPECT_EQ(game.line_buf, "slot.sav");
    // Said after the game: where the reign went, the whole path.
    const std::string path = std::filesystem::current_path() / "slot.sav";
    EXPECT_EQ(game.end_notes.saved_game, path);
    EXPECT_EQ(game.end_notes.lines, std::vector<std::string>{"Игра сохранена в файл " + path});
    auto bytes = read_file("slot.sav");
    ASSERT_TRUE(bytes);
    // The order of the lines is the format: year, season, seven flags, then twelve counts from
    // people to punk_upkeep, 21 in all, each ended by CR LF, the last one too.
    EXPECT_EQ(*bytes,
              "255\r\n3\r\n1\r\n0\r\n1\r\n1\r\n1\r\n0\r\n1\r\n70000\r\n-12\r\n2147483647\r\n-2147483648\r\n"
              "65536\r\n-1\r\n123456\r\n0\r\n99\r\n-7\r\n150\r\n18\r\n");
    // The save screen's texts and field frame.
    EXPECT_EQ(text_at(45, 12, 17), "Введите имя файла");
    EXPECT_EQ(text_at(44, 13, 20), "для сохранения игры:");
    EXPECT_EQ(text_at(48, 14, 12), "┌──────────┐");
    EXPECT_EQ(text_at(48, 16, 12), "└──────────┘");
    EXPECT_EQ(attr_at(48, 14), 0x78);
    EXPECT_EQ(attr_at(59, 14), 0x7F);
    // The fifth cell is blank: the field shows the name as typed, and the .sav found in line_buf
    // is not drawn.
    EXPECT_EQ(text_at(50, 15, 5), "slot ");
    EXPECT_EQ(attr_at(50, 15), 0x7F);  // typed in white on light grey
}

TEST_F(SavedGamesTest, RoundTripThroughTheLoadOffer) {
    keys.type("rt").enter();
    run([] {
        game = odd_state();
        save_game();
    });
    // The offer takes its answer as a single key, without Enter; the letters after it go to the
    // name field.
    keys.type("1").type("rt").enter();
    auto end = run([] {
        game.status = "changed";
        offer_load();
    });
    EXPECT_FALSE(end);
    expect_same_saved_fields(game, odd_state());
    EXPECT_EQ(game.last_key, '1');
    EXPECT_EQ(game.prev_status, game.status);
    // Load screen: texts, question, name frame two rows lower.
    EXPECT_EQ(text_at(13, 13, 4), "LOAD");
    EXPECT_EQ(text_at(46, 14, 17), "Введите имя файла");
    EXPECT_EQ(text_at(46, 15, 17), "сохраненной игры:");
    EXPECT_EQ(text_at(48, 16, 12), "┌──────────┐");
    EXPECT_EQ(text_at(48, 18, 12), "└──────────┘");
}

TEST_F(SavedGamesTest, LoadedGameHasTheStartTitle) {
    // Ten lines only: year, season, seven flags and people. The eleven counts from weed on have no
    // line at all.
    write_file("t.sav", "5\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n900\r\n");
    keys.type("1t\r");
    run([] {
        game.status = "Город      ";
        offer_load();
    });
    EXPECT_EQ(game.year, 5);
    EXPECT_EQ(game.people, 900);
    // Missing lines read as 0.
    EXPECT_EQ(game.weed, 0);
    EXPECT_EQ(game.punk_upkeep, 0);
    EXPECT_EQ(game.status, "Город      ");  // the status is not saved; the loader leaves it
    EXPECT_EQ(game.prev_status, game.status);
}

// No answer here loads a game, so people stays at the 20 of a new one. last_key keeps the answer
// to the offer itself: an Esc typed in the name field leaves it at '1', and only an Esc given to
// the offer is passed on as 27. The check of keys_left shows that each script was read to its end.
TEST_F(SavedGamesTest, LoadOfferAnswers) {
    struct Case {
        const char* name;
        const char* keys;
        std::uint8_t last_key;
        std::int32_t people;
    } cases[] = {
        {"0 is a new game", "0", '0', 20},
        {"Esc is kept for the season loop", "\x1b", 27, 20},
        {"1 then an empty name is a new game", "1\r", '1', 20},
        {"1 then Esc in the field is a new game", "1ab\x1b", '1', 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keys = ScriptedBackend{};
        keys.type(c.keys);
        auto end = run([] { offer_load(); });
        EXPECT_FALSE(end);
        EXPECT_EQ(game.last_key, c.last_key);
        EXPECT_EQ(game.people, c.people);
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

// Out of range values wrap instead of being refused: 257 becomes 1, -1 becomes 255 and -2 becomes
// 254. A flag is not reduced to 0 or 1 either, so a 2 stays 2.
TEST_F(SavedGamesTest, FlagsKeepTheirLowEightBits) {
    write_file("f.sav", "257\r\n-1\r\n-2\r\n2\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n");
    keys.type("1f\r");
    run([] { offer_load(); });
    EXPECT_EQ(game.year, 1);
    EXPECT_EQ(game.season, 255);
    EXPECT_EQ(game.has_rat_squad, 254);
    EXPECT_EQ(game.has_agri_minister, 2);
}

// A typed name that is no plain file name, a missing or unreadable game:
// a message under the field and the name asked for again.
TEST_F(SavedGamesTest, BadNamesAndFilesAtTheLoadOffer) {
    // Each file fails in its own way: junk has a good first line and a word on the second, and
    // huge holds a number beyond 32 bits.
    write_file("junk.sav", "12\r\nabc\r\n");
    write_file("huge.sav", "99999999999\r\n");
    // The length is given because the bytes include a zero, at which a plain C string would end.
    write_file("bin.sav", std::string("\x01\x02\xff\x00", 4));
    write_file("good.sav", "7\r\n2\r\n");
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        {"../good", "! Таким именем файл не назвать"}, {".hidden", "! Таким именем файл не назвать"},
        {"a/b", "! Таким именем файл не назвать"},     {"nothere", "! Нет такой сохраненной игры"},
        {"junk", "! Файл испорчен, не читается"},      {"huge", "! Файл испорчен, не читается"},
        {"bin", "! Файл испорчен, не читается"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        keys = ScriptedBackend{};
        ScreenRecorder rec(keys);
        // The '1' is typed once: after a refusal only the name is asked for again, not the whole
        // offer.
        keys.type("1").type(c.typed).enter().type("good").enter();
        auto end = run([] { offer_load(); });
        EXPECT_FALSE(end);
        EXPECT_EQ(game.year, 7);
        EXPECT_EQ(game.season, 2);
        // The message stood under the field while the name was asked again.
        bool seen = false;
        for (const auto& screen : rec.screens) seen = seen || screen[18].find(c.message) != std::string::npos;
        EXPECT_TRUE(seen) << c.message;
    }
}

TEST_F(SavedGamesTest, CyrillicNameIsAUtf8FileName) {
    keys.type_utf8("Игра").enter();
    auto end = run([] { save_game(); });
    ASSERT_TRUE(end);
    EXPECT_TRUE(std::filesystem::exists("Игра.sav"));
    keys.type("1").type_utf8("Игра").enter();
    run([] { offer_load(); });
    EXPECT_EQ(game.year, 1);
    EXPECT_EQ(game.last_key, '1');
}

TEST_F(SavedGamesTest, EmptyNameCancelsTheSave) {
    keys.enter();
    auto end = run([] {
        save_game();
        EXPECT_EQ(game.line_buf, "");
    });
    EXPECT_FALSE(end);
    for (const auto& e : std::filesystem::directory_iterator(".")) EXPECT_NE(e.path().extension(), ".sav");
}

TEST_F(SavedGamesTest, FailedWriteGivesAMessageAndASecondChance) {
    int calls = 0;
    // The counter moves only when the step is "rename", as && stops before it otherwise. So the
    // first rename fails with 101 and later ones go through.
    file_fault_hook = [&](std::string_view step) { return step == "rename" && calls++ == 0 ? 101 : 0; };
    ScreenRecorder rec(keys);
    keys.type("first").enter().type("second").enter();
    auto end = run([] {
        game.people = 77;
        save_game();
    });
    // Cleared before the first ASSERT, which may leave the test early, because the hook holds a
    // reference to the local counter.
    file_fault_hook = nullptr;
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 0);
    EXPECT_FALSE(std::filesystem::exists("first.sav"));
    auto bytes = read_file("second.sav");
    ASSERT_TRUE(bytes);
    // The line breaks on both sides make 77 a whole line, so a 177 would not match.
    EXPECT_NE(bytes->find("\r\n77\r\n"), std::string::npos);
    bool seen = false;
    for (const auto& screen : rec.screens)
        seen = seen || screen[17].find("! Не удалось записать файл") != std::string::npos;
    EXPECT_TRUE(seen);
    // Nothing but the save is left in the directory.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
        files += e.path().extension() == ".sav" || e.path().filename().string()[0] == '.';
    EXPECT_EQ(files, 1);
}

// A leading dot and either slash are refused; a space inside the name and a dot at its end are
// allowed.
TEST_F(SavedGamesTest, NameValidation) {
    const std::pair<const char*, bool> cases[] = {
        {"game", true}, {"a b", true}, {"..", false}, {".x", false}, {"a/b", false}, {"a\\b", false}, {"x.", true},
    };
    for (auto [name, ok] : cases) EXPECT_EQ(is_plain_save_name(name), ok) << name;
    // The name goes in as CP866 bytes, as typed, and comes out in UTF-8 with the extension added.
    EXPECT_EQ(save_file_name(std::string("Игра"_k)), "Игра.sav");
}

}  // namespace
}  // namespace kel::test

namespace kel::test {
namespace {

// Two games save under one name at once, the race made certain: between
// the first game's write of its file and its rename over the name, the
// second plays its whole save (as far as it gets in a second). Only one is
// told its reign was saved, and the file is that one's; the other is told
// the name was just taken and asked again. A file that was there before
// both began is replaced, as it always was.
TEST(SavedGamesRace, OneNameSavedByTwoGamesAtOnce) {
    namespace fs = std::filesystem;
    struct Result {
        std::optional<ProgramEnd> end;
        std::string message;  // what row 18 said, if anything
    };
    // Plays one save with its own keys, random numbers and GameInPlay; it runs once on the test's
    // thread and once on another. The key hook refers to the local r, so keys must not be read
    // after this returns.
    const auto save_as = [](ScriptedBackend& keys, std::int32_t people) {
        Result r;
        keys.on_read_key = [&] {
            const std::string row = text_at(44, 18, 34);
            if (row.find('!') != std::string::npos) r.message = row;
        };
        SeededRandom random(1);
        GameInPlay in_play(keys, random);
        // A save that worked is known by the ProgramEnd it throws. A plain return means the player
        // gave up with an empty name, and end stays empty.
        try {
            game.people = people;
            save_game();
        } catch (const ProgramEnd& e) { r.end = e; }
        return r;
    };
    const auto people_in = [](const std::string& file) {
        auto f = TextFile::open(file);
        GameState s;
        EXPECT_TRUE(read_saved_game(f, s));
        return s.people.value();
    };
    struct Case {
        const char* what;
        const char* second_name;
        bool there_before;  // an old slot.sav, written an hour before
    } cases[] = {
        {"the same name", "slot", false},
        {"the same name, an old file of it there", "slot", true},
        {"another name", "other", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        copy_shipped_data();
        if (c.there_before) {
            write_file("slot.sav", "old");
            // The old file is dated 3600 seconds back so that it plainly predates both games and
            // cannot pass for one the rival has just written.
            const timespec hour_ago{std::time(nullptr) - 3600, 0};
            const timespec times[2] = {hour_ago, hour_ago};
            ASSERT_EQ(::utimensat(AT_FDCWD, "slot.sav", times, 0), 0);
        }
        ScriptedBackend first, second;
        first.type("slot").enter();
        second.type(c.second_name).enter().enter();  // an empty name when asked again
        // Declared after the folder and both key scripts, so it is destroyed before them; a future
        // from std::async waits for its task then.
        std::future<Result> other;
        file_fault_hook = [&](std::string_view step) {
            if (step != "rename" || other.valid()) return 0;
            other = std::async(std::launch::async, [&] { return save_as(second, 222); });
            // The wait has a limit because the first game stands still inside this hook: if the
            // second waits for it in turn, waiting without end would hang both.
            other.wait_for(std::chrono::seconds(1));
            return 0;
        };
        const Result one = save_as(first, 111);
        file_fault_hook = nullptr;
        ASSERT_TRUE(other.valid());
        const Result two = other.get();
        ASSERT_TRUE(one.end);
        EXPECT_EQ(one.end->code, 0);
        EXPECT_EQ(people_in("slot.sav"), 111) << "the first game was told it saved";
        if (std::string(c.second_name) == "slot") {
            EXPECT_FALSE(two.end) << "both games were told they saved";
            EXPECT_NE(two.message.find("! Это имя только что заняли"), std::string::npos) << two.message;
        } else {
            ASSERT_TRUE(two.end);
            EXPECT_EQ(people_in("other.sav"), 222);
        }
    }
}

}  // namespace
}  // namespace kel::test
