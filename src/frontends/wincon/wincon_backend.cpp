#include "frontends/wincon/wincon_backend.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>

#include "base/catalogue.h"
#include "console/keyboard_buffer.h"
#include "console/signal_policy.h"
#include "frontends/wincon/console_keys.h"

namespace kel {

namespace {

// The handles a handler thread needs when the console is to be given back
// at once (an event the game does not come to a wait for, a fault).
struct GivenBack {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE player_buffer = nullptr;  // the buffer that was shown before
    DWORD input_mode = 0;
    UINT output_code_page = 0;
    std::atomic<bool> taken{false};
};
GivenBack g_console;
HANDLE g_wake = nullptr;

void give_back_console() {
    if (!g_console.taken.exchange(false)) return;
    SetConsoleMode(g_console.input, g_console.input_mode);
    if (g_console.player_buffer) SetConsoleActiveScreenBuffer(g_console.player_buffer);
    if (g_console.output_code_page) SetConsoleOutputCP(g_console.output_code_page);
}

void wake(char) {
    if (g_wake) SetEvent(g_wake);
}

// Milliseconds to a deadline of PacedBackend's clock, for a wait.
DWORD ms_until(std::int64_t deadline_ns) {
    if (deadline_ns == PacedBackend::forever) return INFINITE;
    const std::int64_t left = deadline_ns - PacedBackend::now_ns();
    if (left <= 0) return 0;
    return static_cast<DWORD>(std::min<std::int64_t>((left + 999'999) / 1'000'000, 1 << 30));
}

// While the window is too small, its size is looked at this often (a
// resize is not always reported as an event).
constexpr DWORD small_look_ms = 250;

}  // namespace

struct WinconBackend::Impl {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE player_buffer = INVALID_HANDLE_VALUE;
    HANDLE buffer = INVALID_HANDLE_VALUE;  // the game's own screen buffer
    std::optional<SignalPolicyInPlace> signals;
    bool started = false;

    TextPage page;
    bool have_page = false;
    bool page_dirty = false;
    Cursor cursor;
    TextPage on_screen;
    bool in_sync = false;

    SHORT window_cols = 0, window_rows = 0;
    SHORT left = 0, top = 0;
    bool too_small = false;

    KeyboardBuffer keys;
    int end_signal = 0;

    void start();
    void stop();
    bool look_at_size();
    void relayout();
    void draw_page();
    void place_cursor();
    void show_size_message();
    void take_input(bool keep_keys);
    void hold_while_too_small();
    void see_to_signals() {
        if (end_signal == 0) end_signal = SignalPolicyInPlace::end_signal();
    }
};

void WinconBackend::Impl::start() {
    input = GetStdHandle(STD_INPUT_HANDLE);
    player_buffer = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD input_mode = 0, output_mode = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &input_mode) || player_buffer == INVALID_HANDLE_VALUE ||
        !GetConsoleMode(player_buffer, &output_mode))
        throw ConsoleError("standard input and output must be the console");
    g_console.input = input;
    g_console.player_buffer = player_buffer;
    g_console.input_mode = input_mode;
    g_console.output_code_page = GetConsoleOutputCP();
    if (!g_wake) g_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The game draws into a buffer of its own, as a terminal's alternate
    // screen: the player's console comes back untouched.
    buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer == INVALID_HANDLE_VALUE) throw ConsoleError("the console gives no screen buffer");
    g_console.taken = true;
    signals.emplace(SignalHooks{wake, give_back_console, nullptr});
    SetConsoleOutputCP(866);
    SetConsoleActiveScreenBuffer(buffer);
    // Keys one by one, unechoed; Ctrl-C as its control event; the window's
    // size changes reported; no mouse selection eating the keys.
    SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    SetConsoleMode(buffer, ENABLE_PROCESSED_OUTPUT);
    started = true;
    look_at_size();
    relayout();
}

void WinconBackend::Impl::stop() {
    if (!started) return;
    started = false;
    give_back_console();
    signals.reset();
    CloseHandle(buffer);
    buffer = INVALID_HANDLE_VALUE;
}

// Whether the window's size or place changed since the last look.
bool WinconBackend::Impl::look_at_size() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(buffer, &info)) return false;
    const SHORT cols = info.srWindow.Right - info.srWindow.Left + 1;
    const SHORT rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (cols == window_cols && rows == window_rows && info.srWindow.Left == left && info.srWindow.Top == top)
        return false;
    window_cols = cols;
    window_rows = rows;
    left = info.srWindow.Left;
    top = info.srWindow.Top;
    return true;
}

void WinconBackend::Impl::relayout() {
    too_small = window_cols < screen_cols || window_rows < screen_rows;
    in_sync = false;
    // The whole window blank first: a larger window shows the page in its
    // top left corner on black.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(buffer, &info)) {
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        DWORD done = 0;
        FillConsoleOutputCharacterA(buffer, ' ', cells, COORD{0, 0}, &done);
        FillConsoleOutputAttribute(buffer, 0x07, cells, COORD{0, 0}, &done);
    }
    if (too_small)
        show_size_message();
    else if (have_page)
        draw_page();
}

void WinconBackend::Impl::show_size_message() {
    CONSOLE_CURSOR_INFO hidden{1, FALSE};
    SetConsoleCursorInfo(buffer, &hidden);
    const std::string size = std::to_string(window_cols) + "x" + std::to_string(window_rows);
    // As the terminal says it: in both languages in the Russian edition,
    // in English alone in the English one (code page 866 bytes).
    std::string lines[2] = {
        "\x8D\xE3\xA6\xA5\xAD \xE2\xA5\xE0\xAC\xA8\xAD\xA0\xAB \xAD\xA5 \xAC\xA5\xAD\xEC\xE8\xA5 80x25 "
        "(\xE1\xA5\xA9\xE7\xA0\xE1 " +
            size + ")",
        "Terminal must be at least 80x25 (now " + size + ")",
    };
    int first = russian_edition() ? 0 : 1;
    int row = window_rows / 2 - 1;
    if (row < 0) row = 0;
    for (int i = first; i < 2; ++i, ++row) {
        const std::string& l = lines[i];
        int col = (window_cols - static_cast<int>(l.size())) / 2;
        if (col < 0) col = 0;
        DWORD done = 0;
        const DWORD n = static_cast<DWORD>(std::min<int>(static_cast<int>(l.size()), window_cols - col));
        WriteConsoleOutputCharacterA(buffer, l.data(), n,
                                     COORD{static_cast<SHORT>(left + col), static_cast<SHORT>(top + row)}, &done);
    }
}

// Only the rows that changed are written, each from its first changed cell
// to its last.
void WinconBackend::Impl::draw_page() {
    if (!have_page || too_small) return;
    CHAR_INFO cells[screen_cols];
    for (int row = 1; row <= screen_rows; ++row) {
        int first = 1, last = screen_cols;
        if (in_sync) {
            while (first <= screen_cols && page.ch(first, row) == on_screen.ch(first, row) &&
                   page.attr(first, row) == on_screen.attr(first, row))
                ++first;
            if (first > screen_cols) continue;
            while (page.ch(last, row) == on_screen.ch(last, row) && page.attr(last, row) == on_screen.attr(last, row))
                --last;
        }
        for (int col = first; col <= last; ++col) {
            cells[col - first].Char.AsciiChar = static_cast<CHAR>(page.ch(col, row));
            cells[col - first].Attributes = page.attr(col, row);
        }
        SMALL_RECT to{static_cast<SHORT>(left + first - 1), static_cast<SHORT>(top + row - 1),
                      static_cast<SHORT>(left + last - 1), static_cast<SHORT>(top + row - 1)};
        WriteConsoleOutputA(buffer, cells, COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0}, &to);
    }
    on_screen = page;
    in_sync = true;
    place_cursor();
}

void WinconBackend::Impl::place_cursor() {
    CONSOLE_CURSOR_INFO info{25, cursor.visible ? TRUE : FALSE};
    SetConsoleCursorInfo(buffer, &info);
    if (cursor.visible)
        SetConsoleCursorPosition(
            buffer, COORD{static_cast<SHORT>(left + cursor.col - 1), static_cast<SHORT>(top + cursor.row - 1)});
}

// Reads every event waiting: keys into the buffer (or dropped, while the
// game cannot be seen), a changed size seen to.
void WinconBackend::Impl::take_input(bool keep_keys) {
    INPUT_RECORD records[64];
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0) break;
        DWORD n = 0;
        if (!ReadConsoleInputW(input, records, 64, &n) || n == 0) break;
        for (DWORD i = 0; i < n; ++i) {
            const INPUT_RECORD& r = records[i];
            if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                if (look_at_size()) relayout();
            } else if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown && keep_keys) {
                const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
                const std::string codes = wincon::pc_codes_of_key_event(
                    {k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState});
                for (WORD repeat = 0; repeat < std::max<WORD>(k.wRepeatCount, 1); ++repeat) keys.push_codes(codes);
            }
        }
    }
}

// While the window is too small the game cannot be seen, so it waits:
// keys typed meanwhile are dropped, the console's events still end it.
void WinconBackend::Impl::hold_while_too_small() {
    while (too_small && end_signal == 0) {
        HANDLE handles[2] = {g_wake, input};
        WaitForMultipleObjects(2, handles, FALSE, small_look_ms);
        take_input(false);
        if (look_at_size()) relayout();
        see_to_signals();
    }
}

WinconBackend::WinconBackend() : impl_(std::make_unique<Impl>()) { impl_->start(); }

WinconBackend::~WinconBackend() { shutdown(); }

void WinconBackend::shutdown() {
    if (impl_) impl_->stop();
}

void WinconBackend::present(const TextPage& page, const Cursor& cursor) {
    auto& w = *impl_;
    w.page = page;
    w.have_page = true;
    w.page_dirty = true;
    w.cursor = cursor;
}

WaitResult WinconBackend::show() {
    auto& w = *impl_;
    if (w.look_at_size()) {
        w.relayout();
        w.page_dirty = false;
    }
    if (w.page_dirty) {
        w.page_dirty = false;
        w.draw_page();
    }
    w.see_to_signals();
    return {w.end_signal};
}

WaitResult WinconBackend::sleep_until(std::int64_t deadline_ns) {
    auto& w = *impl_;
    for (;;) {
        w.see_to_signals();
        w.hold_while_too_small();
        if (w.end_signal != 0) break;
        const DWORD ms = ms_until(deadline_ns);
        if (ms == 0) break;
        WaitForSingleObject(g_wake, ms);
    }
    return {w.end_signal};
}

KeyPoll WinconBackend::wait_for_key(std::int64_t deadline_ns) {
    auto& w = *impl_;
    for (;;) {
        w.see_to_signals();
        w.hold_while_too_small();
        if (w.end_signal != 0) return {false, w.end_signal};
        w.take_input(true);
        if (!w.keys.empty()) return {true};
        const DWORD ms = ms_until(deadline_ns);
        if (ms == 0) return {false};
        // The input handle is signalled while any event waits; every one
        // was just read, so this sleeps until the next.
        HANDLE handles[2] = {g_wake, w.input};
        WaitForMultipleObjects(2, handles, FALSE, ms);
    }
}

std::uint8_t WinconBackend::take_key() { return impl_->keys.take(); }

WaitResult WinconBackend::check() {
    impl_->see_to_signals();
    return {impl_->end_signal};
}

// The bell character, written to the console, rings its bell.
void WinconBackend::ring() {
    DWORD done = 0;
    WriteConsoleA(impl_->buffer, "\a", 1, &done, nullptr);
}

int WinconBackend::end_signal() const { return impl_->end_signal; }

void WinconBackend::write_line(const std::string& utf8) {
    std::fflush(stdout);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (!GetConsoleMode(out, &mode) || (n <= 0 && !utf8.empty())) {
        std::fputs(utf8.c_str(), stdout);
        std::fputc('\n', stdout);
        return;
    }
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    wide += L"\r\n";
    DWORD done = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
}

}  // namespace kel
