#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/file_tap.h"
#include "base/folders.h"
#include "base/program.h"
#include "console/colors.h"
#include "console/console.h"
#include "console/keys.h"
#include "screens/screens.h"

namespace kel {

namespace {

struct AnsiState {
    std::uint8_t bold_bit = 0;
    std::uint8_t blink_bit = 0;
    std::uint8_t saved_col = 0;
    std::uint8_t saved_row = 0;
    bool operator==(const AnsiState&) const = default;
};
thread_local AnsiState g_ansi;

// What a picture left, from the same bytes, colours and renderer state:
// the page, the cursor, the colours and the renderer state. Kept beside the
// file cache's bytes like the text pictures, with how often it cleared the
// screen (the observers are told as often). A picture that rings the bell
// is rendered every time.
struct RenderedPicture {
    std::shared_ptr<const std::string> bytes;
    std::uint8_t attr_before = 0;
    AnsiState state_before;
    TextPage page;
    int col = 1;
    int row = 1;
    std::uint8_t attr_after = 0;
    AnsiState state_after;
    int clears = 0;  // by ESC [ J, after the first
};

// A picture is met in a few states (the renderer's state carries over
// from one showing to the next, and starts afresh with every game): a few
// renderings of each are kept. Each thread keeps its own, as each plays a game
// of its own.
constexpr std::size_t renderings_kept = 4;

std::map<std::string, std::vector<RenderedPicture>, std::less<>>& rendered_pictures() {
    thread_local std::map<std::string, std::vector<RenderedPicture>, std::less<>> rendered;
    return rendered;
}

// Set while a picture is rendered when it does what cannot be kept.
thread_local bool g_not_keepable = false;
thread_local int g_clears = 0;

constexpr int max_param_chars = 20;
constexpr int max_params = 10;

bool is_final_letter(std::uint8_t b) {
    switch (b) {
        case 'm':
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'H':
        case 'f':
        case 'J':
        case 'K':
        case 's':
        case 'u': return true;
        default: return false;
    }
}

// The value of one parameter: its first character alone, or its first two;
// anything that is not a number counts as 0.
std::uint8_t parameter_value(const std::string& chars) {
    const std::size_t n = chars.size() >= 2 ? 2 : chars.size();
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (chars[i] < '0' || chars[i] > '9') return 0;
        v = v * 10 + (chars[i] - '0');
    }
    return static_cast<std::uint8_t>(v);
}

void set_rendition(std::uint8_t p) {
    if (p == 0) {
        text_color(light_grey);
        text_background(black);
        g_ansi.bold_bit = 0;
        g_ansi.blink_bit = 0;
    } else if (p == 1) {
        g_ansi.bold_bit = 8;
    } else if (p == 5) {
        g_ansi.blink_bit = 128;
    } else if (p == 7) {
        text_color(black);
        text_background(white);
    } else if (p == 8) {
        text_color(black);
        text_background(black);
    } else if (p >= 30 && p <= 37) {
        text_color(dos_ansi_color[p - 30]);
    } else if (p >= 40 && p <= 47) {
        text_background(dos_ansi_color[p - 40]);
    }
}

void execute(std::uint8_t final_letter, const std::string& param_chars) {
    std::uint8_t params[max_params];
    for (auto& p : params) p = 1;
    int n = 0;
    std::string current;
    for (std::size_t i = 0; i < param_chars.size(); ++i) {
        const char c = param_chars[i];
        if (c != ';') current.push_back(c);
        if (c == ';' || i + 1 == param_chars.size()) {
            if (n < max_params) params[n] = parameter_value(current);
            ++n;
            current.clear();
        }
    }
    if (n > max_params) n = max_params;
    const int p1 = params[0];
    const int p2 = params[1];
    const int col = where_x();
    const int row = where_y();
    switch (final_letter) {
        case 'm':
            for (int i = 0; i < n; ++i) set_rendition(params[i]);
            break;
        case 'A':
            if (row > 1) goto_xy(col, row - p1);
            break;
        case 'B':
            if (row < screen_rows) goto_xy(col, row + p1);
            break;
        case 'C':
            if (col < screen_cols) goto_xy(col + p1 > screen_cols ? screen_cols : col + p1, row);
            break;
        case 'D':
            if (col > 1) goto_xy(col - p1, row);
            break;
        case 'H':
        case 'f': goto_xy(p2, p1); break;
        case 'J':
            ++g_clears;
            clear_screen();
            break;
        case 'K':
            // The space in column 80 moves the cursor on (and on the last
            // row scrolls the screen); the cursor then goes back up a row.
            for (int c = col; c <= screen_cols; ++c) put_char(' ');
            goto_xy(screen_cols, where_y() - 1);
            break;
        case 's':
            g_ansi.saved_col = static_cast<std::uint8_t>(col);
            g_ansi.saved_row = static_cast<std::uint8_t>(row);
            break;
        case 'u': goto_xy(g_ansi.saved_col, g_ansi.saved_row); break;
        default: break;
    }
}

}  // namespace

void reset_ansi_state() { g_ansi = AnsiState{}; }

void show_ansi_screen(const std::string& name) {
    std::string ans_name = name.find('.') == std::string::npos ? name + ".ans" : name;
    if (ans_name.size() > 255) ans_name.resize(255);
    if (on_screen_shown) on_screen_shown(ans_name);
    auto& con = console();
    auto bytes = read_file_shared(edition_file(ans_name));
    auto& renderings = rendered_pictures()[ans_name];
    for (const RenderedPicture& r : renderings) {
        if (bytes && r.bytes == bytes && r.attr_before == con.attr && r.state_before == g_ansi) {
            if (con.on_screen_cleared)
                for (int i = 0; i <= r.clears; ++i) con.on_screen_cleared();
            con.page = r.page;
            con.shown = false;
            con.col = r.col;
            con.row = r.row;
            con.attr = r.attr_after;
            g_ansi = r.state_after;
            if (on_picture_drawn) on_picture_drawn(ans_name);
            return;
        }
    }
    const std::uint8_t attr_before = con.attr;
    const AnsiState state_before = g_ansi;
    clear_screen();
    if (!bytes) {
        write_ln();
        write_str("Ошибка открытия файла "_t);
        write_str(ans_name);
        write_ln();
        read_key();
        end_program(2);
    }
    const std::string& data = *bytes;
    std::size_t pos = 0;
    auto read_byte = [&]() -> std::uint8_t {
        if (pos >= data.size()) run_time_error(error_disk_read);
        return static_cast<std::uint8_t>(data[pos++]);
    };
    bool in_escape = false;
    std::string param_chars;
    g_not_keepable = false;
    g_clears = 0;
    {
        const CellTraceSuspended picture;
        do {
            const std::uint8_t b = read_byte();
            if (b == key_esc) {
                read_byte();
                in_escape = true;
                // Every collected place becomes "1"; the count stays.
                for (auto& c : param_chars) c = '1';
            } else if (!in_escape) {
                if (b == 7) g_not_keepable = true;
                con.attr = static_cast<std::uint8_t>(con.attr | g_ansi.blink_bit | g_ansi.bold_bit);
                put_char(b);
            } else if (is_final_letter(b)) {
                in_escape = false;
                execute(b, param_chars);
                param_chars.clear();
            } else if (param_chars.size() < max_param_chars) {
                param_chars.push_back(static_cast<char>(b));
            }
        } while (pos < data.size());
    }
    if (!g_not_keepable) {
        // Renderings of bytes the file cache no longer gives go first.
        std::erase_if(renderings, [&](const RenderedPicture& r) { return r.bytes != bytes; });
        if (renderings.size() >= renderings_kept) renderings.erase(renderings.begin());
        renderings.push_back(
            {bytes, attr_before, state_before, con.page, con.col, con.row, con.attr, g_ansi, g_clears});
    }
    if (on_picture_drawn) on_picture_drawn(ans_name);
}

}  // namespace kel
