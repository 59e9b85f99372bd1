// The command line read by the start-up: what each argument list asks for,
// and which lists are refused with the usage text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "app/start_options.h"
#include "base/catalogue.h"

namespace {

using kel::app::FrontEnd;
using kel::app::StartOptions;
using kel::app::UsageError;

std::variant<StartOptions, UsageError, kel::app::HelpAsked> parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"kelvoran"};
    for (const auto& a : args) argv.push_back(a.c_str());
    return kel::app::parse_start_options(static_cast<int>(argv.size()), argv.data());
}

TEST(StartOptions, WhatEachCommandLineAsksFor) {
    struct Case {
        std::vector<std::string> args;
        FrontEnd front_end;
        int scale;
        bool stretch, fullscreen;
    };
    // The order of options does not matter, and the scale stays 2 when none is given. 16 is the
    // highest scale accepted. A leading zero is allowed, so "04" gives 4.
    const Case cases[] = {
        {{}, FrontEnd::terminal, 2, false, false},
        {{"--window"}, FrontEnd::window, 2, false, false},
        {{"--window", "--scale", "3"}, FrontEnd::window, 3, false, false},
        {{"--scale", "1", "--window", "--stretch"}, FrontEnd::window, 1, true, false},
        {{"--window", "--fullscreen", "--scale", "16"}, FrontEnd::window, 16, false, true},
        {{"--window", "--scale", "04"}, FrontEnd::window, 4, false, false},
    };
    for (const auto& c : cases) {
        const auto got = parse(c.args);
        // Stops the test at a refused list, because std::get below would throw on a variant that
        // holds a UsageError.
        ASSERT_TRUE(std::holds_alternative<StartOptions>(got)) << testing::PrintToString(c.args);
        const auto& o = std::get<StartOptions>(got);
        EXPECT_EQ(o.front_end, c.front_end) << testing::PrintToString(c.args);
        EXPECT_EQ(o.window.scale, c.scale) << testing::PrintToString(c.args);
        EXPECT_EQ(o.window.stretch, c.stretch) << testing::PrintToString(c.args);
        EXPECT_EQ(o.window.fullscreen, c.fullscreen) << testing::PrintToString(c.args);
    }
}

// A game is recorded unless --no-record; --replay plays a recording on the
// front end asked for, --verify on none.
TEST(StartOptions, RecordingsAndTheirPlayback) {
    using kel::app::Run;
    struct Case {
        std::vector<std::string> args;
        Run run;
        // True unless --no-record was given, so it is also true for a replay or a verify run and
        // does not by itself mean that a game gets recorded.
        bool record;
        std::string recording;
        FrontEnd front_end;
    };
    // The argument after --verify is taken as the file name even when it looks like an option:
    // "--verify --window" verifies a recording called "--window", and the front end stays at the
    // terminal value that an empty command line gives. With a name in between, as in "--verify
    // a.rec --window", the list is refused.
    const Case cases[] = {
        {{}, Run::game, true, "", FrontEnd::terminal},
        {{"--no-record", "--window"}, Run::game, false, "", FrontEnd::window},
        {{"--replay", "r.rec"}, Run::replay, true, "r.rec", FrontEnd::terminal},
        {{"--window", "--replay", "/tmp/r.rec", "--scale", "3"}, Run::replay, true, "/tmp/r.rec", FrontEnd::window},
        {{"--verify", "--window"}, Run::verify, true, "--window", FrontEnd::terminal},
    };
    for (const auto& c : cases) {
        const auto got = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<StartOptions>(got)) << testing::PrintToString(c.args);
        const auto& o = std::get<StartOptions>(got);
        EXPECT_EQ(o.run, c.run) << testing::PrintToString(c.args);
        EXPECT_EQ(o.record, c.record) << testing::PrintToString(c.args);
        EXPECT_EQ(o.recording, c.recording) << testing::PrintToString(c.args);
        EXPECT_EQ(o.front_end, c.front_end) << testing::PrintToString(c.args);
    }
}

TEST(StartOptions, RefusedWithTheUsageText) {
    const std::vector<std::vector<std::string>> refused = {
        {"window"},
        {"--window", "--scale"},
        {"--scale", "0"},
        {"--scale", "17"},
        {"-w"},
        {"--replay"},
        {"--verify", ""},
        {"--replay", "a.rec", "--verify", "b.rec"},
        {"--verify", "a.rec", "--window"},
        {"--no-record", "--replay", "a.rec"},
        // Only the digits of a scale from 1 to 16: nothing before, after or
        // instead of them, and nothing that wraps round to a small number.
        {"--window", "--scale", "2abc"},
        {"--window", "--scale", "4294967298"},
        {"--window", "--scale", ""},
        {"--window", "--scale", "-2"},
        {"--window", "--scale", "+2"},
        {"--window", "--scale", " 2"},
        {"--window", "--scale", "2 "},
        {"--window", "--scale", "0x2"},
        {"--window", "--scale", "00"},
        {"--window", "--scale", "100"},
        {"--window", "--scale", "2.0"},
        // The window's settings without the window, which the terminal
        // would drop.
        {"--scale", "3"},
        {"--stretch"},
        {"--fullscreen"},
        {"--replay", "a.rec", "--stretch"},
    };
    for (const auto& args : refused) {
        EXPECT_TRUE(std::holds_alternative<UsageError>(parse(args))) << testing::PrintToString(args);
    }
    EXPECT_EQ(
        std::string(kel::app::usage_text()),
        "usage: kelvoran [--lang ru|en] [--data DIR] [--window [--scale N] [--stretch] [--fullscreen]] [--no-record | --replay FILE]\n"
        "       kelvoran --verify FILE\n");
}

// --help or -h, wherever it stands, asks for the help (which begins with
// the usage); as the value of an option it is that value.
TEST(StartOptions, HelpWhereverItStands) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--window", "--scale", "3", "--help"}, {"--frobnicate", "-h"}})
        EXPECT_TRUE(std::holds_alternative<kel::app::HelpAsked>(parse(args))) << testing::PrintToString(args);
    const auto as_value = parse({"--replay", "--help"});
    ASSERT_TRUE(std::holds_alternative<StartOptions>(as_value));
    EXPECT_EQ(std::get<StartOptions>(as_value).recording, "--help");
    EXPECT_TRUE(kel::app::help_text().starts_with(kel::app::usage_text()));
}

// A refused command line is told the usage and what in it was refused.
TEST(StartOptions, TheUsageMessageSaysWhatWasRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string why;
    };
    const Case cases[] = {
        {{"--frobnicate"}, "unknown argument --frobnicate"},
        {{"--window", "--scale", "17"}, "--scale takes 1 to 16"},
        {{"--lang", "de"}, "no edition in de"},
        {{"--scale", "3"}, "--scale, --stretch and --fullscreen need --window"},
        {{"--verify", "a.rec", "--stretch"}, "--verify shows nothing"},
        // An option given without its value says so, not that it is unknown.
        {{"--verify"}, "--verify takes a file"},
        {{"--window", "--replay"}, "--replay takes a file"},
        {{"--data"}, "--data takes a folder"},
        {{"--lang"}, "--lang takes an edition (ru, en)"},
        {{"--window", "--scale"}, "--scale takes 1 to 16"},
        // What is quoted of the command line shows its control bytes
        // escaped (an OSC sequence would set the terminal's title).
        {{"--x\x1b]0;owned\x07\x1b[2J"}, "unknown argument --x\\x1b]0;owned\\x07\\x1b[2J"},
        {{"--lang",
          "e\x9b"
          "2J"},
         "no edition in e\\x9b2J"},
    };
    for (const auto& c : cases) {
        const auto got = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<UsageError>(got)) << testing::PrintToString(c.args);
        EXPECT_EQ(kel::app::usage_message(std::get<UsageError>(got)),
                  std::string(kel::app::usage_text()) + "kelvoran: " + c.why + "\n")
            << testing::PrintToString(c.args);
    }
}

TEST(StartOptions, TheEditionFromLangOrTheLocale) {
    const int en = kel::edition_of_code("en");
    ASSERT_GT(en, 0);
    struct Case {
        std::vector<std::string> args;
        const char *lc_all, *lc_messages, *lang;
        int edition;
    };
    const Case cases[] = {
        {{}, nullptr, nullptr, nullptr, 0},
        {{}, nullptr, nullptr, "en_GB.UTF-8", en},
        {{}, nullptr, nullptr, "ru_RU.UTF-8", 0},
        {{}, nullptr, nullptr, "de_DE.UTF-8", 0},  // no German edition: Russian
        {{}, nullptr, nullptr, "C.UTF-8", 0},
        {{}, nullptr, "en_US", "ru_RU.UTF-8", en},  // LC_MESSAGES before LANG
        {{}, "ru_RU.UTF-8", "en_US", "en_US", 0},   // LC_ALL before both
        {{}, "", "en", "ru_RU", en},                // an empty one counts as unset
        {{}, "en@quot", nullptr, nullptr, en},
        {{}, "eng", nullptr, nullptr, 0},                         // a language, not a prefix of one
        {{"--lang", "en"}, "ru_RU.UTF-8", nullptr, nullptr, en},  // the option before the locale
        {{"--lang", "ru"}, nullptr, nullptr, "en_US.UTF-8", 0},
        {{"--window", "--lang", "en"}, nullptr, nullptr, nullptr, en},
    };
    for (const auto& c : cases) {
        const auto got = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<StartOptions>(got)) << testing::PrintToString(c.args);
        EXPECT_EQ(kel::app::chosen_edition(std::get<StartOptions>(got), c.lc_all, c.lc_messages, c.lang), c.edition)
            << testing::PrintToString(c.args) << " LC_ALL=" << (c.lc_all ? c.lc_all : "(unset)")
            << " LC_MESSAGES=" << (c.lc_messages ? c.lc_messages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--lang"}, {"--lang", "de"}, {"--lang", "EN"}, {"--data"}, {"--data", ""}})
        EXPECT_TRUE(std::holds_alternative<UsageError>(parse(args))) << testing::PrintToString(args);
}

TEST(StartOptions, WhereAnEditionsDataStand) {
    const int en = kel::edition_of_code("en");
    const auto data = std::get<StartOptions>(parse({"--data", "/usr/share/kelvoran"})).data_folder;
    EXPECT_EQ(data, "/usr/share/kelvoran");
    struct Case {
        int edition;
        std::string data, folder;
    } cases[] = {
        {0, "", ""},  // the game's folder, as the Russian game always read it
        {en, "", "en"},
        {0, data, data},
        {en, data, data + "/en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kel::app::edition_folder(c.edition, c.data), c.folder) << c.edition << " " << c.data;
}

// The command said after a recorded reign works from any folder: the
// launcher's, else the program with its data folder, every path absolute
// and quoted for the shell where it must be.
TEST(StartOptions, TheCommandThatWatchesARecording) {
    const std::string here = std::filesystem::current_path().lexically_normal().string();
    const std::string up = std::filesystem::current_path().parent_path().lexically_normal().string();
    struct Case {
        std::vector<std::string> args;
        std::string program, recording, command;
    };
    const Case cases[] = {
        {{}, "kelvoran", "/p/replays/a.rec", "kelvoran --data " + here + " --replay /p/replays/a.rec"},
        {{"--data", "../data"},
         "../build/kelvoran",
         "replays/a.rec",
         up + "/build/kelvoran --data " + up + "/data --replay " + here + "/replays/a.rec"},
        {{"--launcher", "/usr/bin/kelvoran", "--data", "/usr/share/kelvoran", "--window"},
         "/usr/libexec/kelvoran",
         "/home/u/replays/a.rec",
         "/usr/bin/kelvoran --window --replay /home/u/replays/a.rec"},
        {{"--launcher", "tools/play"}, "build/kelvoran", "/r/a.rec", here + "/tools/play --replay /r/a.rec"},
        {{"--data", "/my data"},
         "/opt/it's/kelvoran",
         "/tmp/a b.rec",
         "'/opt/it'\\''s/kelvoran' --data '/my data' --replay '/tmp/a b.rec'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {c.program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::vector<const char*> pointers;
        for (const auto& a : argv) pointers.push_back(a.c_str());
        const auto got = kel::app::parse_start_options(static_cast<int>(pointers.size()), pointers.data());
        ASSERT_TRUE(std::holds_alternative<StartOptions>(got)) << testing::PrintToString(argv);
        EXPECT_EQ(kel::app::watch_command(std::get<StartOptions>(got), c.recording), c.command)
            << testing::PrintToString(argv);
    }
    EXPECT_TRUE(std::holds_alternative<UsageError>(parse({"--launcher"})));
    EXPECT_TRUE(std::holds_alternative<UsageError>(parse({"--launcher", ""})));
}

}  // namespace
