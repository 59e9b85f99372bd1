// Kelvoran: the program entry. The data files are found in the current
// directory. With no arguments the game plays in the terminal; --window
// opens a window of its own showing the VGA text screen.
//   kelvoran [--lang ru|en] [--data DIR] [--window [--scale N] [--stretch] [--fullscreen]]
//   kelvoran --help
// Without --lang the edition is the locale's language (English for "en",
// Russian otherwise). --data names the folder of the editions' data (the
// pictures, guide, speeches and first hall of fame: the Russian edition's
// in it, the English in its en/); the saved games and the hall of fame stay
// in the current directory.
#include <cstdio>
#include <variant>

#include "app/outcome.h"
#include "app/start.h"
#include "app/start_options.h"

int main(int argc, char** argv) {
    const auto parsed = kel::app::parse_start_options(argc, argv);
    if (const auto* refused = std::get_if<kel::app::UsageError>(&parsed)) {
        std::fputs(kel::app::usage_message(*refused).c_str(), stderr);
        return kel::app::exit_refused;
    }
    if (std::holds_alternative<kel::app::HelpAsked>(parsed)) {
        std::fputs(kel::app::help_text().c_str(), stdout);
        return 0;
    }
    return kel::app::start_game(std::get<kel::app::StartOptions>(parsed));
}
