// What the command line asks of a game: the front end it plays on and that
// front end's settings. Parsed here, and only here, for every way of
// starting the game.
#pragma once

#include <string>
#include <variant>

namespace kel::app {

enum class FrontEnd { terminal, window };

struct WindowSettings {
    int scale = 2;         // the first whole-number scale of the 720x400 screen
    bool stretch = false;  // 4:3, as a CRT shows it
    bool fullscreen = false;
};

// What the program does: play a game (recorded into replays/ unless
// --no-record), play a recording back on the front end (--replay FILE), or
// replay one headless and say whether it replays exactly (--verify FILE).
enum class Run { game, replay, verify };

struct StartOptions {
    FrontEnd front_end = FrontEnd::terminal;
    WindowSettings window;
    Run run = Run::game;
    bool record = true;
    std::string recording;  // the file of --replay or --verify
    // The edition asked for with --lang ("ru", "en"), empty for the one of
    // the locale.
    std::string language;
    // Where the editions' data stand (--data): the Russian edition's in
    // it, each other's in its folder of it ("en"); empty for the game's
    // folder, the current directory.
    std::string data_folder;
    // How the program was started (argv[0]), and the command a launcher
    // starts it with (--launcher, the launcher's own path; empty for
    // none): what the game names when it says how to watch a recording.
    std::string program = "kelvoran";
    std::string launcher;
};

// A command line that asks for nothing this program does: the usage text
// is printed and the program ends with 2.
struct UsageError {
    std::string why;
};

// --help (or -h) anywhere on the command line: the help text is printed on
// the standard output and the program ends with 0.
struct HelpAsked {};

std::variant<StartOptions, UsageError, HelpAsked> parse_start_options(int argc, const char* const* argv);

// The usage text, ending with a newline.
const char* usage_text();
// The usage text followed by what each option does.
std::string help_text();
// What a refused command line is told: the usage text, then what in it
// was refused.
std::string usage_message(const UsageError& error);

// The edition a game plays: the one asked for, else the language of the
// locale (the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, as gettext reads them) when an edition speaks it, else Russian.
// Each variable's value is given (nullptr for one that is not set).
int chosen_edition(const StartOptions& options, const char* lc_all, const char* lc_messages, const char* lang);
// The same from the process's environment.
int chosen_edition(const StartOptions& options);
// The command that plays the recording back from any folder: the launcher,
// or else the program with its data folder (--data's, else the game's
// folder; both made absolute), with --window when the game played in one, and the recording
// (an absolute path); each word quoted for the shell where it needs it.
std::string watch_command(const StartOptions& options, const std::string& recording);
// A word as a POSIX shell reads it back unchanged.
std::string shell_word(const std::string& word);

// The folder of an edition's pictures, guide, speeches and first hall of
// fame ("" for the game's folder itself).
std::string edition_folder(int edition, const std::string& data_folder);

}  // namespace kel::app
