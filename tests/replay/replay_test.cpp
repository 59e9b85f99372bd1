// Recordings of reigns played again: exactly, as far as they go, and with
// a clear word on where a changed recording or data file leaves the path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "base/catalogue.h"
#include "base/file_tap.h"
#include "console/keys.h"
#include "frontends/scripted/headless_player.h"
#include "frontends/scripted/scripted_backend.h"
#include "harness.h"
#include "model/game_state.h"
#include "phases/phase_trace.h"
#include "random_reigns.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/replay.h"
#include "screens/saved_game_file.h"

namespace kel::test {
namespace {

using Status = ReplayResult::Status;

struct Recorded {
    ProgramEnd end;
    GameState final_state;
    std::string text;
};

Recorded record(Backend& backend, std::uint32_t seed) {
    StringSink sink;
    Recorded r;
    r.end = record_program(backend, seed, sink, false);
    r.final_state = game;
    r.text = sink.text();
    return r;
}

ReplayResult replay_text(const std::string& text) { return replay_recording(parse_recording(text)); }

// The text with the n-th line (0-based) starting with `kind` changed by `edit`.
std::string edit_line(std::string text, std::string_view kind, int n,
                      const std::function<std::string(std::string)>& edit) {
    std::size_t pos = 0;
    int seen = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::string line = text.substr(pos, nl - pos);
        if (line.starts_with(kind) && seen++ == n) {
            text.replace(pos, nl - pos, edit(line));
            return text;
        }
        pos = nl + 1;
    }
    ADD_FAILURE() << "no line " << n << " of kind " << kind;
    return text;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

// A whole reign from the title, played by a random player.
Recorded random_reign(std::uint32_t reign) {
    HeadlessPlayer player(reign * 7919u + 1u, random_keys);
    return record(player, reign + 1u);
}

// A recording of version 1, whose state digests held the screen's scratch
// line too, is still checked as it was made: the same reign written as
// version 1 plays back exactly, and with the digests of version 2 under a
// version-1 head it leaves the path at the first season whose scratch line
// is not empty.
TEST(Replay, VersionOneRecordingsAreCheckedWithTheirOwnDigest) {
    ScratchDir dir;
    copy_shipped_data();
    const Recorded r = random_reign(3);
    // The version-1 digests, taken as the playback checks each season.
    std::vector<std::string> season_digests;
    bool scratch_held = false;
    on_turn_started = [&] {
        season_digests.push_back(hex_digest(state_digest(game, 1)));
        scratch_held = scratch_held || !game.line_buf.empty();
    };
    ASSERT_EQ(replay_text(r.text).status, Status::exact);
    on_turn_started = nullptr;
    const std::string end_digest = hex_digest(state_digest(game, 1));
    ASSERT_GT(season_digests.size(), 2u);
    ASSERT_TRUE(scratch_held) << "no season began with a scratch line: the case shows nothing";

    std::string v1 = r.text;
    ASSERT_EQ(v1.rfind("kelvoran recording 2\n", 0), 0u);
    v1.replace(0, std::string("kelvoran recording 2").size(), "kelvoran recording 1");
    const std::string v2_digests_under_v1_head = v1;
    for (std::size_t i = 0; i < season_digests.size(); ++i)
        v1 = edit_line(v1, "season ", static_cast<int>(i), [&](std::string line) {
            auto w = words(line);
            return w[0] + " " + w[1] + " " + w[2] + " " + season_digests[i] + " " + w[4];
        });
    v1 = edit_line(v1, "end ", 0, [&](std::string line) {
        auto w = words(line);
        return w[0] + " " + w[1] + " " + end_digest + " " + w[3];
    });
    const ReplayResult back = replay_text(v1);
    EXPECT_EQ(back.status, Status::exact) << back.divergence;
    EXPECT_EQ(back.year, r.final_state.year);
    const ReplayResult mixed = replay_text(v2_digests_under_v1_head);
    EXPECT_EQ(mixed.status, Status::diverged);
    EXPECT_NE(mixed.divergence.find("the state of the game is not the one recorded"), std::string::npos)
        << mixed.divergence;
}

TEST(Replay, SoakReignsReplayExactly) {
    ScratchDir dir;
    copy_shipped_data();
    std::mt19937 rng(20261220);
    std::map<std::string, int> endings;
    long seasons = 0;
    std::size_t bytes = 0;
    for (std::uint32_t reign = 0; reign < 1000; ++reign) {
        if (reign % 50 == 0)
            for (int i = 0; i < 100; ++i) write_random_save(std::to_string(i), rng);
        const Recorded r = random_reign(reign);
        const ReplayResult back = replay_text(r.text);
        ASSERT_EQ(back.status, Status::exact) << "reign " << reign << ": " << back.divergence;
        ASSERT_EQ(back.end.code, r.end.code) << "reign " << reign;
        ASSERT_EQ(back.year, r.final_state.year) << "reign " << reign;
        ASSERT_EQ(back.people, r.final_state.people.value()) << "reign " << reign;
        ++endings[back.ending];
        seasons += back.seasons;
        bytes += r.text.size();
    }
    for (const char* e : {"overthrow", "retirement", "death", "saved", "quit", "left"})
        EXPECT_GT(endings[e], 0) << "no reign ended so: " << e;
    std::printf("replayed 1000 reigns, %ld seasons, %.1f bytes a season\n", seasons,
                static_cast<double>(bytes) / static_cast<double>(seasons));
}

// Changes to a recording, each found where it was made.
TEST(Replay, ChangedRecordingsStopWhereTheyLeaveThePath) {
    ScratchDir dir;
    copy_shipped_data();
    const Recorded r = random_reign(3);
    ASSERT_EQ(replay_text(r.text).status, Status::exact);
    // "year Y, SEASON: " of the n-th season line.
    auto season_of = [&](int n) {
        std::string place;
        edit_line(r.text, "season ", n, [&](std::string l) {
            const auto w = words(l);
            place = "year " + w[1] + ", " + season_name(std::stoi(w[2])) + ": ";
            return l;
        });
        return place;
    };
    auto with_word = [](int i, std::string value) {
        return [=](std::string l) {
            auto w = words(l);
            w[static_cast<std::size_t>(i)] = value;
            std::string out;
            for (const auto& x : w) out += (out.empty() ? "" : " ") + x;
            return out;
        };
    };
    struct Case {
        const char* what;
        std::string text;
        Status status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"draws of the third season", edit_line(r.text, "season ", 2, with_word(4, "1")), Status::diverged,
         " draws so far where the recording has 1"},
        {"state of the fourth season", edit_line(r.text, "season ", 3, with_word(3, "0123456789abcdef")),
         Status::diverged, season_of(3) + "the state of the game is not the one recorded"},
        {"no end", r.text.substr(0, r.text.rfind("end ")), Status::cut_short, ": the recording ends here"},
        {"another seed", edit_line(r.text, "seed ", 0, [](std::string) { return "seed 12345"; }), Status::diverged,
         "draws so far where the recording has"},
    };
    for (const auto& c : cases) {
        const ReplayResult back = replay_text(c.text);
        EXPECT_EQ(back.status, c.status) << c.what << ": " << back.divergence;
        EXPECT_NE(back.divergence.find(c.message), std::string::npos) << c.what << ": " << back.divergence;
    }
    EXPECT_EQ(replay_text(cases[0].text).divergence.find(season_of(2)), 0u);
    EXPECT_EQ(replay_text(cases[1].text).divergence.find(season_of(3)), 0u);
}

// A data file changed or gone since the reign was played is named, and a
// missing one is said to be missing, not to differ.
TEST(Replay, AnotherOrAMissingDataFileIsNamed) {
    struct Case {
        const char* what;
        bool remove;
        const char* message;
    } cases[] = {
        {"changed", false, "the data file main.asc is not the one the reign was played with"},
        {"missing", true, "the data file main.asc is missing here (the reign was played with it)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        copy_shipped_data();
        const Recorded r = random_reign(5);
        if (c.remove) {
            std::filesystem::remove("main.asc");
        } else {
            std::string picture = *read_file("main.asc");
            picture[100] = picture[100] == 'x' ? 'y' : 'x';
            write_file("main.asc", picture);
        }
        const ReplayResult back = replay_text(r.text);
        EXPECT_EQ(back.status, Status::diverged);
        EXPECT_NE(back.divergence.find(c.message), std::string::npos) << back.divergence;
        EXPECT_EQ(back.divergence.find("year 1, winter"), 0u) << back.divergence;
    }
}

// A data file is named in a recording as the game asks for it, not by
// where the edition's data stand: a reign recorded with them in another
// folder (the installed game's --data, the browser's pack) plays back with
// them in the game's folder, and the other way round, in either edition.
TEST(Replay, WhereTheDataStandIsNoPartOfTheRecording) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    const auto copy_files = [](const fs::path& from, const fs::path& to) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
    };
    const std::string elsewhere = (fs::current_path() / "installed").string();
    copy_files(KELVORAN_DATA_DIR, ".");
    copy_files(KELVORAN_DATA_DIR, elsewhere);
    copy_files(std::string(KELVORAN_DATA_DIR) + "/en", "en");
    copy_files(std::string(KELVORAN_DATA_DIR) + "/en", elsewhere + "/en");
    const int en = edition_of_code("en");
    ASSERT_GT(en, 0);
    struct Case {
        int edition;
        std::string recorded_in, played_in;
    } cases[] = {
        {0, elsewhere, ""},
        {0, "", elsewhere},
        {en, elsewhere + "/en", "en"},
        {en, "en", elsewhere + "/en"},
    };
    std::uint32_t reign = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.edition) + " recorded in \"" + c.recorded_in + "\", played in \"" + c.played_in +
                     "\"");
        Recorded r;
        {
            const EditionInUse recorded(c.edition, c.recorded_in);
            r = random_reign(reign++);
        }
        EXPECT_NE(r.text.find("\ndata kelvoran.asc "), std::string::npos) << r.text.substr(0, 400);
        EXPECT_EQ(r.text.find(elsewhere), std::string::npos) << r.text.substr(0, 400);
        const EditionInUse played(c.edition, c.played_in);
        const ReplayResult back = replay_text(r.text);
        EXPECT_EQ(back.status, Status::exact) << back.divergence;
    }
}

// A saved game loaded at the start is in the recording: the playback needs
// neither it nor the hall of fame as they were, and writes nothing.
TEST(Replay, SavedGamesAndTheHallOfFameComeFromTheRecording) {
    ScratchDir dir;
    copy_shipped_data();
    GameState saved;
    saved.year = 7;
    saved.people = 4321;
    write_text_file("mine.sav", saved_game_lines(saved));
    ScriptedBackend keys;
    // Title, load "mine", the winter menu: Esc, quit, no name to save
    // under, a name for the hall of fame, the list.
    keys.type(" 1").type("mine\r").type(" ").type("\x1b").type("1").type("\r").type("Me\r").type(" ");
    const Recorded r = record(keys, 99);
    ASSERT_EQ(r.end.code, 0);
    ASSERT_EQ(r.final_state.people.value(), 4321);
    EXPECT_NE(r.text.find("read mine.sav 0 ="), std::string::npos);
    const std::string scores_after = *read_file("scores");
    ASSERT_NE(scores_after.find("Me"), std::string::npos);

    ::remove("mine.sav");
    write_file("scores", "");
    const ReplayResult back = replay_text(r.text);
    EXPECT_EQ(back.status, Status::exact) << back.divergence;
    EXPECT_EQ(back.ending, "quit");
    EXPECT_EQ(back.year, 7);
    EXPECT_EQ(back.people, 4321);
    EXPECT_TRUE(back.hall_reached);
    EXPECT_LE(back.hall_place, 10);
    EXPECT_FALSE(read_file("mine.sav"));
    EXPECT_EQ(*read_file("scores"), "");
    EXPECT_EQ(verify_line(back), "quit, year 7, 4321 people, hall of fame: place " + std::to_string(back.hall_place));
}

// A saved game may hold any year and season its bytes give (0 and 255
// too) and the rules play on from there: the recordings of such reigns are
// read and played back like any other.
TEST(Replay, ReignsFromExtremeSavesPlayBack) {
    ScratchDir dir;
    copy_shipped_data();
    const std::pair<int, int> extremes[] = {{1, 0}, {255, 0}, {1, 255}, {255, 255}, {0, 0}, {0, 255}};
    for (int i = 0; i < 10; ++i) {
        GameState s;
        s.year = static_cast<std::uint8_t>(extremes[i % 6].first);
        s.season = static_cast<std::uint8_t>(extremes[i % 6].second);
        s.people = 500 + i;
        s.land = 900;
        s.weed = 2000;
        s.bottles = 20;
        write_text_file(std::to_string(i) + ".sav", saved_game_lines(s));
    }
    std::map<int, int> seasons_met;  // extreme season: reigns recorded at it
    for (std::uint32_t reign = 0; reign < 400 && (seasons_met[0] < 3 || seasons_met[255] < 3); ++reign) {
        const Recorded r = random_reign(reign + 5000);
        for (const int season : {0, 255}) {
            bool met = false;
            for (std::size_t at = r.text.find("\nseason "); at != std::string::npos;
                 at = r.text.find("\nseason ", at + 1)) {
                const auto w = words(r.text.substr(at + 1, r.text.find('\n', at + 1) - at - 1));
                if (w.size() == 5 && w[2] == std::to_string(season)) met = true;
            }
            if (!met) continue;
            ++seasons_met[season];
            ReplayResult back;
            try {
                back = replay_text(r.text);
            } catch (const BadRecording& e) {
                ADD_FAILURE() << "reign " << reign << " at season " << season << " refused: " << e.what();
                continue;
            }
            EXPECT_EQ(back.status, Status::exact) << "reign " << reign << ": " << back.divergence;
            EXPECT_EQ(back.end.code, r.end.code) << "reign " << reign;
        }
    }
    EXPECT_GE(seasons_met[0], 3);
    EXPECT_GE(seasons_met[255], 3);
}

TEST(Replay, AClosedTerminalAndAKilledGame) {
    ScratchDir dir;
    copy_shipped_data();
    {
        ScriptedBackend keys;
        keys.type(" 0").type(" ").close(SIGHUP, 5'000'000);
        const Recorded r = record(keys, 7);
        ASSERT_EQ(r.end.code, 128 + SIGHUP);
        const ReplayResult back = replay_text(r.text);
        EXPECT_EQ(back.status, Status::exact) << back.divergence;
        EXPECT_EQ(back.end.code, 128 + SIGHUP);
        EXPECT_EQ(back.ending, "closed by signal 1");
    }
    {
        // The text goes out at the start of every season, so a game
        // killed at any moment leaves its recording up to its last season.
        struct Pieces final : RecordingSink {
            void write(std::string_view text) override { pieces.emplace_back(text); }
            std::vector<std::string> pieces;
        } sink;
        HeadlessPlayer player(77, random_keys);
        record_program(player, 78, sink, false);
        ASSERT_GT(sink.pieces.size(), 4u);
        std::string upto;
        for (std::size_t i = 1; i + 1 < sink.pieces.size(); ++i) {
            const std::string& piece = sink.pieces[i];
            const std::string last_line = piece.substr(piece.rfind('\n', piece.size() - 2) + 1);
            EXPECT_EQ(last_line.rfind("season ", 0), 0u) << "piece " << i << " ends with " << last_line;
        }
        EXPECT_EQ(sink.pieces.back()
                      .substr(sink.pieces.back().rfind('\n', sink.pieces.back().size() - 2) + 1)
                      .rfind("end ", 0),
                  0u);
        for (std::size_t i = 0; i + 1 < sink.pieces.size(); ++i) upto += sink.pieces[i];
        const auto w = words(upto.substr(upto.rfind("\nseason ") + 1));
        const ReplayResult back = replay_text(upto);
        EXPECT_EQ(back.status, Status::cut_short);
        EXPECT_EQ(back.divergence, "year " + w[1] + ", " + season_name(std::stoi(w[2])) + ": the recording ends here");
        EXPECT_EQ(verify_line(back).find("cut short (year "), 0u) << verify_line(back);
    }
}

// The player's side going during one of the waits a field's spinner takes
// between two looks at the keyboard (the playback takes them at once): the
// recording names the wait, and the playback ends at that one, whichever
// of them it is.
TEST(Replay, ThePlayersSideGoingInAnyWaitOfTheSpinnerPlaysBack) {
    ScratchDir dir;
    copy_shipped_data();
    int in_waits = 0;
    for (const std::uint64_t after_us : {0ull, 3000ull, 21000ull, 42000ull, 45000ull, 48000ull, 91000ull}) {
        ScriptedBackend keys;
        keys.type(" 0").type(" ").close(SIGHUP, 5'000'000 + after_us);
        const Recorded r = record(keys, 7);
        ASSERT_EQ(r.end.code, 128 + SIGHUP) << after_us;
        if (r.text.find(" xs1/") != std::string::npos) ++in_waits;
        const ReplayResult back = replay_text(r.text);
        EXPECT_EQ(back.status, Status::exact) << after_us << ": " << back.divergence;
        EXPECT_EQ(back.end.code, 128 + SIGHUP) << after_us;
        // Recorded a batch of waits later, the end comes after the next
        // look at the keyboard, where the game finds none recorded.
        if (const std::size_t at = r.text.find(" xs1/"); at != std::string::npos) {
            const std::size_t num = at + 5, num_end = r.text.find_first_not_of("0123456789", num);
            const long sleeps = std::stol(r.text.substr(num, num_end - num));
            const std::string moved = r.text.substr(0, num) + std::to_string(sleeps + 15) + r.text.substr(num_end);
            EXPECT_EQ(replay_text(moved).status, Status::diverged) << after_us;
        }
    }
    EXPECT_GE(in_waits, 5);
}

// A writer cut off (a full disk cuts a file at a block's end) leaves a
// last line without its end: the recording is cut short before that line
// and plays up to it, wherever in the line the cut falls.
TEST(Replay, ARecordingCutInsideALinePlaysUpToIt) {
    ScratchDir dir;
    copy_shipped_data();
    const Recorded r = random_reign(11);
    ASSERT_EQ(replay_text(r.text).status, Status::exact);
    // The cuts: inside the end line, the last season's line, an "in" line
    // (where a shorter count or key would read as another one), a data line.
    const std::size_t end_at = r.text.rfind("\nend ") + 1;
    const std::size_t season_at = r.text.rfind("\nseason ") + 1;
    const std::size_t in_at = r.text.rfind("\nin ", season_at) + 1;
    const std::size_t data_at = r.text.find("\ndata ") + 1;
    ASSERT_LT(data_at, in_at);
    for (const std::size_t line_at : {end_at, season_at, in_at, data_at}) {
        const std::size_t line_end = r.text.find('\n', line_at);
        for (std::size_t cut = line_at + 1; cut < line_end; cut += 3) {
            const std::string text = r.text.substr(0, cut);
            SCOPED_TRACE("cut after \"" + text.substr(line_at) + "\"");
            Recording rec;
            try {
                rec = parse_recording(text);
            } catch (const BadRecording& e) {
                ADD_FAILURE() << "refused: " << e.what();
                continue;
            }
            EXPECT_TRUE(rec.cut_inside_line);
            const ReplayResult back = replay_recording(rec);
            EXPECT_EQ(back.status, Status::cut_short) << back.divergence;
            EXPECT_EQ(verify_line(back).find("cut short ("), 0u) << verify_line(back);
        }
    }
    // Cut inside the first lines, there is nothing to play.
    EXPECT_THROW(parse_recording(r.text.substr(0, r.text.find("seed ") + 6)), BadRecording);
    EXPECT_THROW(parse_recording(r.text.substr(0, r.text.find("edition ") + 8)), BadRecording);
}

// What is not a recording of this game is refused with a word on why.
TEST(Replay, HostileRecordingsAreRefused) {
    const std::string head = "kelvoran recording 1\nedition ru\nseed 5\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "an empty file, no recording"},
        {head + std::string("la\0unch 1\n", 10), "line 4: an unknown entry \"la\\x00unch\""},
        {"GIF89a", "not a recording of this game (line 1)"},
        {"kelvoran recording 3\nedition ru\nseed 5\n", "a recording of version 3; this game reads versions 1 to 2"},
        {"kelvoran recording 0\nedition ru\nseed 5\n", "a recording of version 0; this game reads versions 1 to 2"},
        {"kelvoran recording x\n", "line 1: a bad version \"x\""},
        {"kelvoran recording 1\nseed 5\n", "line 2: the edition is missing"},
        {"kelvoran recording 1\nedition ru\nseed 99999999999\n", "line 3: a bad seed"},
        {head + "in k300\n", "line 4: a bad key \"300\""},
        {head + "in q\n", "line 4: an unknown key entry \"q\""},
        {head + "in n0\n", "line 4: a poll count of 0"},
        {head + "in n9999999 n9999999\n", "line 4: more polls than any reign makes"},
        {head + "in xs1\n", "line 4: a sleep's end without its count"},
        {head + "read a.sav 0 =%4\n", "line 4: a bad %-escape"},
        {head + "read a.sav 0 abc\n", "line 4: a file's content must start with ="},
        {head + "read a.sav 0 =" + std::string(70000, 'a') + "\n", "line 4: a name or content too long"},
        {head + "season 1 256 0000000000000000 1\n", "line 4: a bad season \"256\""},
        {head + "season 1 1 00000000 1\n", "line 4: a bad digest \"00000000\""},
        {head + "end 0 0000000000000000 1\nin y\n", "line 5: an entry after the end"},
        {head + "wrote scores 0\n", "line 4: \"wrote\" takes 3 fields, not 2"},
        {head + "launch missiles\n", "line 4: an unknown entry \"launch\""},
        {head + "in k32\n \n", "line 5: a line of blanks only"},
        {head + "   \r\nin k32\n", "line 4: a line of blanks only"},
        {std::string(recording_size_limit + 1, 'a'), "larger than 8 MB"},
    };
    for (const auto& [text, message] : cases) {
        try {
            parse_recording(text);
            ADD_FAILURE() << "accepted: " << text.substr(0, 80);
        } catch (const BadRecording& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                << "got \"" << e.what() << "\" for " << text.substr(0, 80);
            EXPECT_EQ(std::string(e.what()).find("line 0"), std::string::npos) << e.what();
        }
    }
}

// What a message quotes of a recording (a data file's name, an unknown
// entry) reaches the terminal with its control bytes escaped.
TEST(Replay, MessagesShowARecordingsControlBytesEscaped) {
    ScratchDir dir;
    copy_shipped_data();
    const std::string head = "kelvoran recording 1\nedition ru\nseed 5\n";
    const auto has_control = [](const std::string& s) {
        for (const char c : s)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
        return false;
    };
    const ReplayResult back = replay_text(head + "data %1B]0;owned%07%1B[2J 0000000000000000\n");
    EXPECT_EQ(back.status, Status::diverged);
    const std::string line = verify_line(back);
    EXPECT_FALSE(has_control(line)) << line;
    EXPECT_NE(line.find("\\x1b]0;owned\\x07\\x1b[2J"), std::string::npos) << line;
    for (const std::string& text : {head + "\x1b]0;owned\x07 1\n", head + "in k\x1b[2J\n", head + "in \x1b[2J\n"}) {
        try {
            parse_recording(text);
            ADD_FAILURE() << "accepted";
        } catch (const BadRecording& e) {
            EXPECT_FALSE(has_control(e.what())) << e.what();
            EXPECT_NE(std::string(e.what()).find("\\x1b"), std::string::npos) << e.what();
        }
    }
}

// A recording that cannot be read says why in the player's words.
TEST(Replay, AnUnreadableRecordingSaysWhy) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    write_file("plain", "x");
    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
    fs::create_directory("folder");
    write_file("empty.rec", "");
    const std::pair<const char*, const char*> cases[] = {
        {"missing.rec", "no such file"},
        {"loop-a", "a loop of symbolic links"},
        {"plain/x.rec", "a folder on its path is a file"},
        {"folder", "not a file that can be read"},
        {"empty.rec", "an empty file, no recording"},
    };
    for (const auto& [path, why] : cases) {
        try {
            read_recording_file(path);
            ADD_FAILURE() << path << " read";
        } catch (const BadRecording& e) { EXPECT_STREQ(e.what(), why) << path; }
    }
}

// A playback writes nothing, and so removes nothing either: not even what
// looks like a stale temporary of the game's own in the folder it runs in.
TEST(Replay, APlaybackLeavesTheFolderAsItFoundIt) {
    ScratchDir dir;
    copy_shipped_data();
    const Recorded r = random_reign(21);
    const timespec old{std::time(nullptr) - 3600, 0};
    const timespec times[2] = {old, old};
    for (const char* name : {".scores.tmpAB12CD", ".slot.sav.tmpXY34ZW", ".thesis.tmpAB12CD"}) {
        write_file(name, "half");
        ASSERT_EQ(::utimensat(AT_FDCWD, name, times, 0), 0);
    }
    const ReplayResult back = replay_recording(parse_recording(r.text));
    EXPECT_EQ(back.status, ReplayResult::Status::exact) << back.divergence;
    for (const char* name : {".scores.tmpAB12CD", ".slot.sav.tmpXY34ZW", ".thesis.tmpAB12CD"})
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

TEST(Replay, WrittenAndReadBackTheSame) {
    RecordedEvent e{RecordedEvent::Kind::own_read};
    e.name = "имя 1.sav";
    e.content = std::string("20\r\n%=\x00\xff", 8);
    const Recording rec = parse_recording(header_text(4000000000u) + event_line(e) + "\nin n n3 y k0 k59@1200 xs1/4\n");
    EXPECT_EQ(rec.seed, 4000000000u);
    ASSERT_EQ(rec.events.size(), 7u);
    EXPECT_EQ(rec.events[0].name, e.name);
    EXPECT_EQ(rec.events[0].content, e.content);
    EXPECT_EQ(rec.events[2].count, 3u);
    EXPECT_EQ(rec.events[5].detail, 1200u);
    EXPECT_EQ(rec.events[6].where, RecordedEvent::Where::sleep);
    EXPECT_EQ(rec.events[6].detail, 4u);
}

}  // namespace
}  // namespace kel::test
