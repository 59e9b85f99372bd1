/*
 * Turns a command line into settings, a refusal or a request for help, and derives from the
 * settings the edition, its data folder and the shell command that plays a recording back. Parsing
 * reads nothing but its arguments, so the same command line gives the same result everywhere. The
 * environment is read in the one-argument chosen_edition, and watch_command depends on the current
 * directory at the moment it is called. No state is kept between calls.
 */
#include "app/start_options.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/catalogue.h"
#include "base/escape_controls.h"

namespace kel::app {

namespace {

// A whole number from 1 to 16 written in digits alone: "2abc", "+2",
// " 2", "-1", "" and 4294967298 (which would wrap to 2) are refused.
bool parse_scale(const std::string& text, int& scale) {
    // Only digits get past this line, so std::stoi below can't meet text it would throw on.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // Leading zeros are dropped before the length is judged: "007" becomes "7". For "000" the
    // search finds nothing, and std::min turns npos into the text's size, so substr gives an empty
    // string where npos would make it throw.
    const std::string digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    // Empty here means the number was zero. Two digits at most also keep std::stoi from
    // overflowing.
    if (digits.empty() || digits.size() > 2) return false;
    const int value = std::stoi(digits);
    if (value > 16) return false;
    // Written only on success, so a refused text leaves the caller's scale as it was.
    scale = value;
    return true;
}

}  // namespace

const char* usage_text() {
    return "usage: kelvoran [--lang ru|en] [--data DIR] [--window [--scale N] [--stretch] [--fullscreen]] [--no-record | --replay FILE]\n"
           "       kelvoran --verify FILE\n";
}

std::string help_text() {
    // The std::string comes first because two C strings can't be joined with +.
    return std::string(usage_text()) +
           "\n"
           "Plays Kelvoran in the terminal (or a window of its own); every reign is recorded\n"
           "into replays/ of the game's folder, the current directory.\n"
           "\n"
           "  --lang ru|en     the edition (default: the locale's language, else Russian)\n"
           "  --data DIR       the folder of the editions' data (the English one in DIR/en)\n"
           "  --window         play in a window instead of the terminal\n"
           "  --scale N        the window's scale, 1 to 16 (default 2)\n"
           "  --stretch        the window at 4:3, as a CRT shows it\n"
           "  --fullscreen     the window on the whole screen\n"
           "  --no-record      play without recording the reign\n"
           "  --replay FILE    play a recording back (Space pauses, F sets the speed,\n"
           "                   S plays one season, Q leaves)\n"
           "  --verify FILE    replay a recording headless and say whether it replays exactly\n"
           "  --launcher CMD   the command that starts this game (a launcher's own path),\n"
           "                   named where the game says how to watch a reign's recording\n"
           "  -h, --help       print this help and exit\n"
           "\n"
           "Exit status: 0 when the game ended, 2 for a command line or a file refused,\n"
           "1 for any other failure; --replay and --verify exit 1 when the recording\n"
           "diverges and 3 when it stops before the reign's end.\n";
}

std::string usage_message(const UsageError& error) {
    std::string text = usage_text();
    if (!error.why.empty()) text += "kelvoran: " + error.why + "\n";
    return text;
}

std::variant<StartOptions, UsageError, HelpAsked> parse_start_options(int argc, const char* const* argv) {
    // Help is looked for in a pass of its own, so it wins over errors before it: "--bogus --help"
    // prints the help, while "--replay --help" names a file. A new option that takes a value must
    // be listed here as well as in the loop below, or a value of "-h" would be taken for a request
    // for help.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") return HelpAsked{};
        // What follows these is their value, not an option.
        if ((a == "--scale" || a == "--replay" || a == "--verify" || a == "--data" || a == "--lang" ||
             a == "--launcher") &&
            i + 1 < argc)
            ++i;
    }
    StartOptions options;
    // A caller may pass no argv[0] or an empty one; the default name then stands.
    if (argc > 0 && argv[0] && *argv[0]) options.program = argv[0];
    // Kept apart from the settings because they can't tell: "--scale 2" leaves the scale at its
    // default.
    bool window_asked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--window" || a == "--scale" || a == "--stretch" || a == "--fullscreen") window_asked = true;
        if (a == "--window") {
            options.front_end = FrontEnd::window;
        } else if (a == "--scale" && i + 1 < argc) {
            if (!parse_scale(argv[++i], options.window.scale)) return UsageError{"--scale takes 1 to 16"};
        } else if ((a == "--replay" || a == "--verify") && i + 1 < argc) {
            // A run that is no longer Run::game means a recording was already named, so a second
            // --replay or --verify is refused, even for the same file.
            if (options.run != Run::game) return UsageError{"one recording at a time"};
            options.run = a == "--replay" ? Run::replay : Run::verify;
            options.recording = argv[++i];
            if (options.recording.empty()) return UsageError{a + " takes a file"};
        } else if (a == "--no-record") {
            options.record = false;
        } else if (a == "--stretch") {
            options.window.stretch = true;
        } else if (a == "--fullscreen") {
            options.window.fullscreen = true;
        } else if (a == "--data" && i + 1 < argc && *argv[i + 1]) {
            // An empty value fails this branch's condition and ends at "--data takes a folder",
            // since an empty data_folder already means that none was given.
            options.data_folder = argv[++i];
        } else if (a == "--launcher" && i + 1 < argc && *argv[i + 1]) {
            options.launcher = argv[++i];
        } else if (a == "--lang" && i + 1 < argc) {
            options.language = argv[++i];
            // Refused here, so that chosen_edition doesn't quietly fall back to Russian for a code
            // the player typed.
            if (edition_of_code(options.language) < 0)
                return UsageError{"no edition in " + escape_controls(options.language)};
        } else if (a == "--replay" || a == "--verify") {
            // Reached only when the option is the last argument; the branch above takes it
            // whenever something follows.
            return UsageError{a + " takes a file"};
        } else if (a == "--data") {
            return UsageError{"--data takes a folder"};
        } else if (a == "--lang" || a == "--scale") {
            return UsageError{a == "--lang" ? "--lang takes an edition (ru, en)" : "--scale takes 1 to 16"};
        } else {
            return UsageError{"unknown argument " + escape_controls(a)};
        }
    }
    // Combinations are judged after the loop, so the order of the options doesn't matter:
    // "--no-record --replay F" and "--replay F --no-record" are both refused.
    if (options.run != Run::game && !options.record) return UsageError{"--no-record is for a game played"};
    // Stands before the check for --window, so "--verify F --scale 3" isn't told to add a --window
    // that would be refused too.
    if (options.run == Run::verify && window_asked) return UsageError{"--verify shows nothing"};
    // A window's settings without the window would be dropped unsaid while
    // the game plays in the terminal.
    if (window_asked && options.front_end != FrontEnd::window)
        return UsageError{"--scale, --stretch and --fullscreen need --window"};
    return options;
}

int chosen_edition(const StartOptions& options, const char* lc_all, const char* lc_messages, const char* lang) {
    // An edition asked for settles it without the locale. Parsed options hold a known code;
    // std::max covers options filled in by other means, turning -1 into edition 0.
    if (!options.language.empty()) return std::max(edition_of_code(options.language), 0);
    std::string_view locale;
    for (const char* v : {lc_all, lc_messages, lang}) {
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // "en_GB.UTF-8", "en", "en@quot": the language is what comes before
    // the territory, the code set and the modifier.
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    // The first variable that is set decides alone: LC_ALL=fr_FR with LANG=en_US gives edition 0,
    // not the English one. With none set the code is empty and isn't looked up.
    const int edition = code.empty() ? -1 : edition_of_code(code);
    return edition < 0 ? 0 : edition;
}

std::string edition_folder(int edition, const std::string& data_folder) {
    // Edition 0 has no folder of its own. For the code "en", a data folder "/d" gives "/d/en" and
    // an empty one gives "en", relative to the current directory.
    const std::string code = edition <= 0 ? "" : std::string(edition_code(edition));
    if (data_folder.empty()) return code;
    return code.empty() ? data_folder : data_folder + "/" + code;
}

std::string shell_word(const std::string& word) {
    // Only characters listed here go unquoted; a space, "$", "~" or a byte outside ASCII brings
    // the quotes. An empty word is quoted too, or the shell would drop it.
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                "/._-+,:@%=") == std::string::npos)
        return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
    // opens them again: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

namespace {

// A path given relative to the folder the game runs in, made absolute; a
// bare program name stays as it is (the shell finds it on the PATH).
std::string absolute_path(const std::string& path) {
    // With an error_code a failure gives the path back unchanged instead of throwing.
    std::error_code error;
    const auto full = std::filesystem::absolute(path, error);
    if (error) return path;
    // Works on the text alone: "/g/a/../b" becomes "/g/b" without a look at the disk, and symbolic
    // links aren't resolved.
    std::string normal = full.lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();  // "." gives "/the/folder/"
    return normal;
}

}  // namespace

std::string watch_command(const StartOptions& options, const std::string& recording) {
    std::string command;
    if (!options.launcher.empty()) {
        command = shell_word(options.launcher.find('/') == std::string::npos ? options.launcher
                                                                             : absolute_path(options.launcher));
    } else {
        // The slash is tested here because absolute_path would turn a bare name into a path as
        // well. Run in /g as "./kelvoran" with the recording "replays/a", the command is
        // "/g/kelvoran --data /g --replay /g/replays/a".
        command = shell_word(options.program.find('/') == std::string::npos ? options.program
                                                                            : absolute_path(options.program));
        // The data stand in the game's folder unless --data said where.
        command += " --data " + shell_word(absolute_path(options.data_folder.empty() ? "." : options.data_folder));
    }
    if (options.front_end == FrontEnd::window) command += " --window";
    return command + " --replay " + shell_word(absolute_path(recording));
}

int chosen_edition(const StartOptions& options) {
    // std::getenv gives nullptr for a variable that isn't set, which the other overload passes
    // over.
    return chosen_edition(options, std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace kel::app
