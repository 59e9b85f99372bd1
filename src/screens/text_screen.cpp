#include "base/text_file.h"
#include "console/console.h"
#include "model/game_state.h"
#include "screens/screens.h"

namespace kel {

thread_local std::function<void(const std::string&)> on_screen_shown;
thread_local std::function<void(const std::string&)> on_picture_drawn;

void show_text_screen(const std::string& name) {
    if (on_screen_shown) on_screen_shown(name);
    clear_screen();
    auto file = TextFile::open(name);
    {
        const CellTraceSuspended picture;
        while (!file.eof()) {
            file.read_line(game.line_buf);
            write_str(game.line_buf);
            write_ln();
        }
    }
    if (on_picture_drawn) on_picture_drawn(name);
}

}  // namespace kel
