#include <map>
#include <memory>
#include <vector>

#include "base/file_tap.h"
#include "base/folders.h"
#include "base/program.h"
#include "base/text_file.h"
#include "console/console.h"
#include "model/game_state.h"
#include "screens/screens.h"

namespace kel {

thread_local Hook<const std::string&> on_screen_shown;
thread_local Hook<const std::string&> on_picture_drawn;

namespace {

// A picture is drawn on a cleared screen in the colours in force, so what
// it leaves (the page, the cursor, the last line read) follows from its
// bytes and those colours alone. The game draws the same few pictures again
// and again: what one left is kept beside the file cache's bytes, and used
// again while the file cache gives the same bytes and the colours are the
// same. A picture that rings the bell is drawn every time.
struct DrawnPicture {
    std::shared_ptr<const std::string> bytes;
    std::uint8_t attr = 0;
    TextPage page;
    int col = 1;
    int row = 1;
    bool read_a_line = false;
    std::string last_line;
};

// The same picture is shown in a few colours at most: a drawing for each
// of them is kept. Each thread keeps its own, as each plays a game
// of its own.
constexpr std::size_t drawings_kept = 4;

std::map<std::string, std::vector<DrawnPicture>, std::less<>>& drawn_pictures() {
    thread_local std::map<std::string, std::vector<DrawnPicture>, std::less<>> drawn;
    return drawn;
}

// The drawings of a picture; the one shown last again without a look in
// the map (a screen is often drawn anew over and over: a refused amount).
std::vector<DrawnPicture>& drawings_of(const std::string& name) {
    thread_local std::string last_name;
    thread_local std::vector<DrawnPicture>* last = nullptr;
    if (last && name == last_name) return *last;
    last = &drawn_pictures()[name];  // a map's entry stays where it is
    last_name = name;
    return *last;
}

}  // namespace

void show_text_screen(const std::string& name) {
    if (on_screen_shown) on_screen_shown(name);
    auto& con = console();
    int error = 0;
    auto bytes = read_file_shared(edition_file(name), &error);
    auto& drawings = drawings_of(name);
    for (const DrawnPicture& d : drawings) {
        if (bytes && d.bytes == bytes && d.attr == con.attr) {
            if (con.on_screen_cleared) con.on_screen_cleared();
            con.page = d.page;
            con.shown = false;
            con.col = d.col;
            con.row = d.row;
            if (d.read_a_line) game.line_buf = d.last_line;
            if (on_picture_drawn) on_picture_drawn(name);
            return;
        }
    }
    clear_screen();
    if (!bytes) run_time_error(error);
    auto file = TextFile::from_shared(bytes);
    const std::uint8_t attr = con.attr;
    bool read_a_line = false;
    {
        const CellTraceSuspended picture;
        while (!file.eof()) {
            file.read_line(game.line_buf);
            read_a_line = true;
            write_str(game.line_buf);
            write_ln();
        }
    }
    if (bytes->find('\x07') == std::string::npos) {
        // Drawings of bytes the file cache no longer gives go first.
        std::erase_if(drawings, [&](const DrawnPicture& d) { return d.bytes != bytes; });
        if (drawings.size() >= drawings_kept) drawings.erase(drawings.begin());
        drawings.push_back(
            {bytes, attr, con.page, con.col, con.row, read_a_line, read_a_line ? game.line_buf : std::string()});
    }
    if (on_picture_drawn) on_picture_drawn(name);
}

}  // namespace kel
