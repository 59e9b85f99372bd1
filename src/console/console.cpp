#include "console/console.h"

#include <algorithm>
#include <string>

#include "base/program.h"
#include "console/colors.h"

namespace kel {

namespace {
// Each thread plays its own game on its own page. The state has a
// destructor, so a thread_local of it would be reached through a guard
// that asks at every use whether it was made yet (the game's waits reach
// it millions of times a second); a plain pointer to it needs none.
constinit thread_local ConsoleState* t_console = nullptr;

[[gnu::noinline]] ConsoleState& made_console() {
    thread_local ConsoleState state;
    t_console = &state;
    return state;
}

inline ConsoleState& current() {
    ConsoleState* c = t_console;
    return c ? *c : made_console();
}

void scroll_up() {
    auto& p = current().page.bytes;
    for (int i = 0; i < (screen_rows - 1) * 160; ++i) p[i] = p[i + 160];
    for (int c = 1; c <= screen_cols; ++c) current().page.set(c, screen_rows, ' ', current().attr);
}

void line_feed() {
    if (current().row < screen_rows)
        ++current().row;
    else
        scroll_up();
}

// The player's side has gone: the game ends as a shell reports a process
// ended by that signal.
void end_if_closed(int end_signal) {
    if (end_signal != 0) end_program(128 + end_signal);
}

// Only what changed is handed over: the game waits thousands of times a
// second (the spinner's and the snowfall's short waits) between changes.
void present() {
    if (current().shown) return;
    current().shown = true;
    current().backend->present(current().page, Cursor{current().col, current().row, current().cursor_visible});
}
}  // namespace

ConsoleState& console() { return current(); }

void attach_console(Backend* backend) {
    auto trace = std::move(current().on_cell_written);
    auto cleared = std::move(current().on_screen_cleared);
    auto texts = std::move(current().on_text_written);
    current() = ConsoleState{};
    current().backend = backend;
    current().on_cell_written = std::move(trace);
    current().on_screen_cleared = std::move(cleared);
    current().on_text_written = std::move(texts);
    for (int r = 1; r <= screen_rows; ++r)
        for (int c = 1; c <= screen_cols; ++c) current().page.set(c, r, ' ', light_grey);
}

void clear_screen() {
    if (current().on_screen_cleared) current().on_screen_cleared();
    current().shown = false;
    auto& bytes = current().page.bytes;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        bytes[i] = ' ';
        bytes[i + 1] = current().attr;
    }
    current().col = 1;
    current().row = 1;
}

void goto_xy(int col, int row) {
    if (col < 1 || col > screen_cols || row < 1 || row > screen_rows) return;
    current().shown = false;
    current().col = col;
    current().row = row;
}

int where_x() { return current().col; }
int where_y() { return current().row; }

void text_color(int c) { current().attr = static_cast<std::uint8_t>((current().attr & 0x70) | (c & 0x8F)); }

void text_background(int c) { current().attr = static_cast<std::uint8_t>((current().attr & 0x8F) | ((c & 7) << 4)); }

void put_char(std::uint8_t b) {
    if (b != 7) current().shown = false;
    switch (b) {
        case '\r': current().col = 1; return;
        case '\n': line_feed(); return;
        case '\b':
            if (current().col > 1) --current().col;
            return;
        case '\a':
            if (current().backend) end_if_closed(current().backend->bell().end_signal);
            return;
        default: break;
    }
    current().page.set(current().col, current().row, b, current().attr);
    if (current().on_cell_written) current().on_cell_written(current().col, current().row);
    if (++current().col > screen_cols) {
        current().col = 1;
        line_feed();
    }
}

// Carriage return, line feed, backspace and bell act; every other byte is shown.
constexpr bool is_control(std::uint8_t b) { return b < 14 && ((1u << b) & 0x2580u) != 0; }

void write_str(std::string_view bytes) {
    auto& con = current();
    if (bytes.find_first_not_of('\a') != std::string_view::npos) con.shown = false;
    if (con.on_cell_written) {
        for (char c : bytes) put_char(static_cast<std::uint8_t>(c));
        return;
    }
    // The pictures are thousands of plain characters a screen: runs of
    // them go straight into the page, row by row.
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (is_control(b)) {
            put_char(b);
            ++i;
            continue;
        }
        const std::size_t room = static_cast<std::size_t>(screen_cols - con.col + 1);
        const std::size_t limit = std::min(bytes.size(), i + room);
        std::size_t j = i;
        while (j < limit && !is_control(static_cast<std::uint8_t>(bytes[j]))) ++j;
        std::uint8_t* cell = &con.page.bytes[TextPage::offset(con.col, con.row)];
        const std::uint8_t attr = con.attr;
        for (std::size_t k = i; k < j; ++k) {
            cell[2 * (k - i)] = static_cast<std::uint8_t>(bytes[k]);
            cell[2 * (k - i) + 1] = attr;
        }
        con.col += static_cast<int>(j - i);
        i = j;
        if (con.col > screen_cols) {
            con.col = 1;
            line_feed();
        }
    }
}

void put_chars(std::uint8_t b, int count) {
    auto& con = current();
    if (con.on_cell_written || is_control(b)) {
        for (int i = 0; i < count; ++i) put_char(b);
        return;
    }
    // Frames and fills: each row's part written at once.
    if (count > 0) con.shown = false;
    while (count > 0) {
        const int run = std::min(count, screen_cols - con.col + 1);
        std::uint8_t* cell = &con.page.bytes[TextPage::offset(con.col, con.row)];
        for (int k = 0; k < run; ++k) {
            cell[2 * k] = b;
            cell[2 * k + 1] = con.attr;
        }
        con.col += run;
        count -= run;
        if (con.col > screen_cols) {
            con.col = 1;
            line_feed();
        }
    }
}

void write_num(long long n) { write_str(std::to_string(n)); }

void write_ln() {
    put_char('\r');
    put_char('\n');
}

void write_at(int col, int row, std::string_view text) {
    goto_xy(col, row);
    write_str(text);
}

void write_at(int col, int row, Text text) {
    if (const auto place = edition_place(text.entry)) {
        col = place->col;
        row = place->row;
    }
    goto_xy(col, row);
    write_str(text);
}

void write_str(Text text) {
    auto& con = current();
    if (con.on_text_written) con.on_text_written(text, con.col, con.row);
    write_str(text.bytes);
}

void write_number_line(int col, int row, Text before, Quantity n, CountedText after) {
    if (before.size())
        write_at(col, row, before);
    else
        goto_xy(col, row);
    write_count(n, after);
}

void write_count(Quantity n, CountedText after) {
    write_num(n);
    if (!after.empty()) write_str(after(n.value()));
}

bool key_pressed() {
    present();
    const KeyPoll poll = current().backend->key_waiting();
    end_if_closed(poll.end_signal);
    return poll.waiting;
}

std::uint8_t read_key() {
    present();
    const KeyResult key = current().backend->read_key();
    end_if_closed(key.end_signal);
    return key.key;
}

void delay_micro(std::uint32_t micros) {
    present();
    end_if_closed(current().backend->sleep_micro(micros).end_signal);
}

void delay_micro_times(std::uint32_t micros, int times) {
    present();
    end_if_closed(current().backend->sleep_micro_times(micros, times).end_signal);
}

}  // namespace kel
