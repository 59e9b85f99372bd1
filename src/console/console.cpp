#include "console/console.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/program.h"
#include "console/colors.h"

namespace kel {

namespace detail {
// Each thread plays its own game on its own page. The state has a
// destructor, so a thread_local of it would be reached through a guard
// that asks at every use whether it was made yet; the pointer needs none.
constinit thread_local ConsoleState* t_console = nullptr;

ConsoleState& made_console() {
    thread_local ConsoleState state;
    t_console = &state;
    return state;
}
}  // namespace detail

namespace {

inline ConsoleState& current() { return console(); }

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
[[gnu::noinline]] void hand_over(ConsoleState& con) {
    con.backend->present(con.page, Cursor{con.col, con.row, con.cursor_visible});
}

[[gnu::always_inline]] inline void present() {
    ConsoleState& con = current();
    if (con.shown) return;
    con.shown = true;
    if (con.backend_shows) hand_over(con);
}
}  // namespace

void attach_console(Backend* backend) {
    auto trace = std::move(current().on_cell_written);
    auto cleared = std::move(current().on_screen_cleared);
    auto texts = std::move(current().on_text_written);
    current() = ConsoleState{};
    current().backend = backend;
    current().backend_shows = backend && backend->shows_pages();
    current().on_cell_written = std::move(trace);
    current().on_screen_cleared = std::move(cleared);
    current().on_text_written = std::move(texts);
    detail::fill_cells(current().page.bytes.data(), ' ', screen_cols * screen_rows, light_grey);
}

void clear_screen() {
    if (current().on_screen_cleared) current().on_screen_cleared();
    current().shown = false;
    detail::fill_cells(current().page.bytes.data(), ' ', screen_cols * screen_rows, current().attr);
    current().col = 1;
    current().row = 1;
}

namespace {

void end_of_row(ConsoleState& con);

// n cells of one character and attribute. Stores overlap rather than leave
// a short tail: a cell written twice gets the same pair both times.
[[gnu::always_inline]] inline void fill_run(std::uint8_t* cell, std::uint8_t ch, std::size_t n, std::uint8_t attr) {
    const auto pair = static_cast<std::uint16_t>(ch | (attr << 8));
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i pairs = _mm_set1_epi16(static_cast<short>(pair));
        for (std::size_t k = 0; k + 8 < n; k += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * k), pairs);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * (n - 8)), pairs);
        return;
    }
    if (n >= 4) {
        const std::uint64_t four = pair * 0x0001000100010001ull;
        std::memcpy(cell, &four, 8);
        std::memcpy(cell + 2 * (n - 4), &four, 8);
        return;
    }
#endif
    for (std::size_t k = 0; k < n; ++k) std::memcpy(cell + 2 * k, &pair, 2);
}

// put_chars on the console given.
[[gnu::always_inline]] inline void fill_at_cursor(ConsoleState& con, std::uint8_t b, int count) {
    if (count <= 0) return;
    if (con.on_cell_written || is_control(b)) {
        for (int i = 0; i < count; ++i) put_char(b);
        return;
    }
    // Frames and fills: each row's part written at once.
    con.shown = false;
    while (count > 0) {
        const int run = std::min(count, screen_cols - con.col + 1);
        fill_run(&con.page.bytes[TextPage::offset(con.col, con.row)], b, static_cast<std::size_t>(run), con.attr);
        con.col += run;
        count -= run;
        end_of_row(con);
    }
}

}  // namespace

void detail::fill_cells(std::uint8_t* cell, std::uint8_t ch, std::size_t n, std::uint8_t attr) {
    fill_run(cell, ch, n, attr);
}

namespace {

// The bytes up to the first that acts written into a row's cells at once,
// character and attribute side by side as the page holds them (the game's
// texts, numbers and pictures are runs of plain characters in one
// colour); returns how many. At most the row's room is given.
std::size_t store_shown(std::uint8_t* cell, const char* src, std::size_t n, std::uint8_t attr) {
    std::size_t k = 0;
#if defined(__SSE2__)
    // Any byte below 14, where the four that act lie, sends its block to
    // the byte-by-byte loop. Blocks overlap rather than leave a short
    // tail: a cell written twice gets the same character both times.
    const __m128i a = _mm_set1_epi8(static_cast<char>(attr));
    const __m128i thirteen = _mm_set1_epi8(13);
    const auto low = [&](__m128i c) { return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(c, thirteen), c)); };
    if (n >= 16) {
        for (;;) {
            if (k + 16 > n) k = n - 16;
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
            if (low(c) != 0) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * k), _mm_unpacklo_epi8(c, a));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * k + 16), _mm_unpackhi_epi8(c, a));
            k += 16;
            if (k == n) return n;
        }
    } else if (n >= 8) {
        // The first eight bytes and the last eight, overlapping.
        const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
        const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + n - 8));
        if (((low(head) | low(tail)) & 0xFF) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), _mm_unpacklo_epi8(head, a));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * (n - 8)), _mm_unpacklo_epi8(tail, a));
            return n;
        }
    } else if (n >= 4) {
        std::int32_t head = 0, tail = 0;
        std::memcpy(&head, src, 4);
        std::memcpy(&tail, src + n - 4, 4);
        const __m128i h = _mm_cvtsi32_si128(head), t = _mm_cvtsi32_si128(tail);
        if (((low(h) | low(t)) & 0xF) == 0) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(cell), _mm_unpacklo_epi8(h, a));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(cell + 2 * (n - 4)), _mm_unpacklo_epi8(t, a));
            return n;
        }
    }
#endif
    for (; k < n; ++k) {
        const auto b = static_cast<std::uint8_t>(src[k]);
        if (is_control(b)) break;
        cell[2 * k] = b;
        cell[2 * k + 1] = attr;
    }
    return k;
}

void end_of_row(ConsoleState& con) {
    if (con.col > screen_cols) {
        con.col = 1;
        line_feed();
    }
}

}  // namespace

void detail::put_char_slow(std::uint8_t b) {
    auto& con = current();
    if (b != 7) con.shown = false;
    switch (b) {
        case '\r': con.col = 1; return;
        case '\n': line_feed(); return;
        case '\b':
            if (con.col > 1) --con.col;
            return;
        case '\a':
            if (con.backend) end_if_closed(con.backend->bell().end_signal);
            return;
        default: break;
    }
    con.page.set(con.col, con.row, b, con.attr);
    if (con.on_cell_written) con.on_cell_written(con.col, con.row);
    ++con.col;
    end_of_row(con);
}

namespace {

// The general case of write_bytes: the cells watched one by one, a text
// that acts or runs on past its row.
[[gnu::noinline]] void write_rest(ConsoleState& con, const char* p, std::size_t left) {
    if (con.on_cell_written) {
        for (; left > 0; --left) put_char(static_cast<std::uint8_t>(*p++));
        return;
    }
    // Runs of shown bytes go straight into the page, a row's part at a
    // time; the bytes that act go through put_char.
    while (left > 0) {
        const auto room = static_cast<std::size_t>(screen_cols - con.col + 1);
        const std::size_t run =
            store_shown(&con.page.bytes[TextPage::offset(con.col, con.row)], p, std::min(left, room), con.attr);
        if (run == 0) {
            put_char(static_cast<std::uint8_t>(*p++));
            --left;
            continue;
        }
        con.shown = false;
        con.col += static_cast<int>(run);
        p += run;
        left -= run;
        end_of_row(con);
    }
}

// write_str on the console given: a text of plain characters that fits
// its row, as nearly all of the game's texts are, in one run.
[[gnu::always_inline]] inline void write_bytes(ConsoleState& con, std::string_view bytes) {
    const std::size_t n = bytes.size();
    if (n == 0) return;
    if (!con.on_cell_written && n <= static_cast<std::size_t>(screen_cols - con.col + 1)) {
        const std::size_t run =
            store_shown(&con.page.bytes[TextPage::offset(con.col, con.row)], bytes.data(), n, con.attr);
        if (run == n) {
            con.shown = false;
            con.col += static_cast<int>(n);
            end_of_row(con);
            return;
        }
    }
    write_rest(con, bytes.data(), n);
}

// goto_xy on the console given.
[[gnu::always_inline]] inline void move_to(ConsoleState& con, int col, int row) {
    if (col < 1 || col > screen_cols || row < 1 || row > screen_rows) return;
    con.shown = false;
    con.col = col;
    con.row = row;
}

}  // namespace

void write_str(std::string_view bytes) { write_bytes(current(), bytes); }

void put_chars(std::uint8_t b, int count) { fill_at_cursor(current(), b, count); }

void write_num(long long n) {
    // The digits from the last, into a buffer of the widest number's size.
    char digits[24];
    char* const end = digits + sizeof digits;
    char* p = end;
    unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0) *--p = '-';
    write_bytes(current(), std::string_view(p, static_cast<std::size_t>(end - p)));
}

void write_padded(std::string_view text, std::size_t width) {
    ConsoleState& con = current();
    write_bytes(con, text);
    if (text.size() < width) fill_at_cursor(con, ' ', static_cast<int>(width - text.size()));
}

void write_padded(Text text) {
    const int width = text_room(text.entry, 0).width;
    write_padded(text.bytes, width > 0 ? static_cast<std::size_t>(width) : 0);
}

void write_padded_at(int col, int row, Text text) {
    goto_xy(col, row);
    write_padded(text);
}

void write_ln() {
    put_char('\r');
    put_char('\n');
}

void write_at(int col, int row, std::string_view text) {
    ConsoleState& con = current();
    move_to(con, col, row);
    write_bytes(con, text);
}

void write_at(int col, int row, Text text) {
    if (const auto place = edition_place(text.entry)) {
        col = place->col;
        row = place->row;
    }
    ConsoleState& con = current();
    move_to(con, col, row);
    if (con.on_text_written) con.on_text_written(text, con.col, con.row);
    write_bytes(con, text.bytes);
}

void write_str(Text text) {
    ConsoleState& con = current();
    if (con.on_text_written) con.on_text_written(text, con.col, con.row);
    write_bytes(con, text.bytes);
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

KeyPoll look_after_rounds(std::uint32_t micros, int times, long& passed) {
    present();
    return current().backend->key_waiting_after_rounds(micros, times, passed);
}

void end_if_gone(int end_signal) { end_if_closed(end_signal); }

}  // namespace kel
