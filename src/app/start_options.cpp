#include "app/start_options.h"

#include <cstdlib>

namespace kel::app {

const char* usage_text() {
    return "usage: kelvoran [--window [--scale N] [--stretch] [--fullscreen]]\n";
}

std::variant<StartOptions, UsageError> parse_start_options(int argc, const char* const* argv) {
    StartOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--window") {
            options.front_end = FrontEnd::window;
        } else if (a == "--scale" && i + 1 < argc) {
            options.window.scale = std::atoi(argv[++i]);
            if (options.window.scale < 1 || options.window.scale > 16) return UsageError{"--scale takes 1 to 16"};
        } else if (a == "--stretch") {
            options.window.stretch = true;
        } else if (a == "--fullscreen") {
            options.window.fullscreen = true;
        } else {
            return UsageError{"unknown argument " + a};
        }
    }
    return options;
}

}  // namespace kel::app
