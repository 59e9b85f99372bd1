#include "frontends/terminal/terminal_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "base/folders.h"
#include "console/signal_policy.h"
#include "frontends/terminal/page_writer.h"
#include "frontends/terminal/terminal_codes.h"

// Last: curses defines macros with common names.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace kel {

namespace {

// What the signal handlers leave for the next wait: a byte written to the
// pipe wakes a wait in poll().
volatile sig_atomic_t g_wakeup_pending = 0;
int g_wake_write = -1;

// What gives the terminal back from inside a signal handler, when the
// orderly way cannot be waited for: the terminal modes the game found, and
// the bytes that end its colours, show the cursor and leave the alternate
// screen. Set up once the terminal is taken over.
volatile sig_atomic_t g_restore_ready = 0;
termios g_shell_modes{};
char g_restore_bytes[256];
std::size_t g_restore_length = 0;

// Gives the terminal back without ncurses. Only calls that are safe in a
// signal handler.
void give_back_now() {
    if (!g_restore_ready) return;
    g_restore_ready = 0;
    // Output stopped by Ctrl-S is what may have held the game: the
    // terminal starts it again when XON/XOFF is switched off, so it is
    // switched off while the bytes are written (without waiting for
    // long), and the player's modes are put back after them.
    termios no_xoff = g_shell_modes;
    no_xoff.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &no_xoff);
    tcflow(STDOUT_FILENO, TCOON);
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    std::size_t done = 0;
    for (int tries = 0; done < g_restore_length && tries < 50; ++tries) {
        const ssize_t n = ::write(STDOUT_FILENO, g_restore_bytes + done, g_restore_length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        } else {
            const timespec pause{0, 10'000'000};
            nanosleep(&pause, nullptr);
        }
    }
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_modes);
}

void wake(char mark) {
    g_wakeup_pending = 1;
    if (g_wake_write >= 0) {
        ssize_t ignored = ::write(g_wake_write, &mark, 1);
        (void)ignored;
    }
}

// The terminal answers a resize and Ctrl-Z itself.
char own_mark(int signo) { return signo == SIGWINCH ? 'W' : 'Z'; }

constexpr SignalHooks terminal_hooks{wake, give_back_now, own_mark};

// How long an Esc waits for the rest of an escape sequence before it
// counts as the Esc key: short enough not to be noticed.
constexpr long escape_wait_ns = 25'000'000;

bool utf8_codeset() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// The character set of the terminal: ncursesw writes the one of LC_CTYPE,
// and the keys come in it. The player's locale may be C or POSIX even on a
// UTF-8 terminal; the Cyrillic texts then still need UTF-8. A locale of an
// 8-bit set (KOI8-R, CP866) is written and read in that set, when it has
// every letter and line of the game's screen; one that has not (Latin-1)
// is refused, as the game could not be read in it. Returns false for UTF-8.
bool choose_locale() {
    std::setlocale(LC_CTYPE, "");
    if (utf8_codeset()) return false;
    const std::string codeset = nl_langinfo(CODESET);
    if (codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset.empty()) {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"})
            if (std::setlocale(LC_CTYPE, name) && utf8_codeset()) return false;
        return false;
    }
    // The letters and the lines of boxes and pictures: code page 866 from
    // 128 to 239.
    for (int b = 0x80; b <= 0xEF; ++b) {
        char buf[MB_LEN_MAX];
        std::mbstate_t state{};
        if (std::wcrtomb(buf, static_cast<wchar_t>(cp866_glyphs[b]), &state) != 1)
            throw TerminalError(
                "the character set of the locale (" + codeset +
                ") cannot show the game's letters and lines: play it in a UTF-8, KOI8-R or CP866 locale");
    }
    return true;
}

// The letter each byte 128-255 stands for in the locale's 8-bit set.
std::array<char32_t, 128> upper_half_letters() {
    std::array<char32_t, 128> letters{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t w = 0;
        std::mbstate_t state{};
        if (std::mbrtowc(&w, &byte, 1, &state) == 1)
            letters[static_cast<std::size_t>(b - 0x80)] = static_cast<char32_t>(w);
    }
    return letters;
}

// Writes all the bytes to the terminal; false when it is gone.
bool write_fully(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            poll(&p, 1, -1);
        } else if (n >= 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

// A terminfo string with its padding marks ("$<5>") taken out: the page
// writer sends its bytes itself, and no terminal of today needs padding.
std::string terminfo_string(const char* name) {
    const char* s = tigetstr(name);
    if (!s || s == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::function<std::string(int)> with_one(const std::string& format) {
    if (format.empty()) return {};
    return [format](int n) {
        const char* s = tiparm(format.c_str(), n);
        return s ? std::string(s) : std::string();
    };
}

}  // namespace

struct TerminalBackend::Impl {
    SCREEN* screen = nullptr;
    bool active = false;
    int wake_read = -1;
    int wake_write = -1;
    std::optional<SignalPolicyInPlace> signals;

    ColourDepth depth = ColourDepth::none;
    wchar_t glyph[256]{};
    std::optional<PageWriter> writer;
    std::string original_colours;  // the terminal's own colour pair

    TextPage page;       // the last page the game presented
    TextPage on_screen;  // what the terminal shows of it
    bool have_page = false;
    bool in_sync = false;
    bool cursor_visible = false;
    int cursor_col = 1, cursor_row = 1;
    bool too_small = false;

    KeyDecoder keys;
    long long pending_since = 0;

    bool page_dirty = false;  // presented by the game, not yet drawn
    std::string status;       // the line about what is shown (show_status), UTF-8
    long presentations = 0;   // frames sent to the terminal
    // The signal that ends the game (SIGHUP when the terminal has gone);
    // once set, every wait reports it.
    int end_signal = 0;

    void start();
    void stop();

    void prepare_restore();
    bool have_shell_modes = false;

    void setup_colours();
    void setup_writer();
    void send(const std::string& bytes);
    void give_back_colours();
    void draw_page();
    void show_size_message();
    void relayout();
    void suspend();

    void show_page();
    void sleep_until(long long deadline_ns);
    void service_wakeups();
    void hold_while_too_small();
    void draw_status();
    void take_input();
    void discard_input();
    void expire_pending();
    void terminal_lost() {
        if (end_signal == 0) end_signal = SIGHUP;
    }
};

// The bytes and modes that give the terminal back from a signal handler.
void TerminalBackend::Impl::prepare_restore() {
    std::string bytes;
    if (writer) bytes += writer->reset_pen();
    bytes += original_colours;
    bytes += terminfo_string("cnorm");
    bytes += terminfo_string("rmcup");
    if (bytes.size() > sizeof g_restore_bytes) bytes.resize(sizeof g_restore_bytes);
    std::memcpy(g_restore_bytes, bytes.data(), bytes.size());
    g_restore_length = bytes.size();
    g_restore_ready = have_shell_modes ? 1 : 0;
}

void TerminalBackend::Impl::start() {
    if (choose_locale()) keys.set_upper_half(upper_half_letters());
    for (int i = 0; i < 256; ++i) {
        const auto g = static_cast<wchar_t>(cp866_glyphs[i]);
        glyph[i] = wcwidth(g) == 1 ? g : L'?';
    }

    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw TerminalError(std::string("cannot create a pipe: ") + std::strerror(errno));
    wake_read = fds[0];
    wake_write = fds[1];
    g_wake_write = wake_write;
    g_restore_ready = 0;
    have_shell_modes = tcgetattr(STDIN_FILENO, &g_shell_modes) == 0;
    // Installed before ncurses starts, so that it leaves these signals to us.
    signals.emplace(terminal_hooks);

    screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        signals.reset();
        g_wake_write = -1;
        ::close(wake_read);
        ::close(wake_write);
        wake_read = wake_write = -1;
        const char* term = std::getenv("TERM");
        if (!term || !*term) throw TerminalError("the terminal type is not known: TERM is not set");
        throw TerminalError(std::string("the terminal type \"") + term + "\" is not known");
    }
    set_term(screen);
    active = true;
    // A terminal that cannot move its cursor (TERM=dumb, an editor's shell
    // buffer) would show the page as one garbled line: refuse it instead.
    const char* move_cursor = tigetstr("cup");
    if (!move_cursor || move_cursor == reinterpret_cast<const char*>(-1)) {
        stop();
        const char* term = std::getenv("TERM");
        throw TerminalError(std::string("the terminal type \"") + (term ? term : "") + "\" cannot move the cursor");
    }
    cbreak();  // keys one by one, but Ctrl-C still interrupts
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // the escape sequences are decoded here
    typeahead(-1);
    leaveok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    curs_set(0);
    cursor_visible = false;
    setup_colours();
    setup_writer();
    prepare_restore();
    relayout();
}

void TerminalBackend::Impl::stop() {
    if (!active) return;
    active = false;
    // The alarm of an ending signal stays set until the terminal is back:
    // output stopped by Ctrl-S would hold these writes.
    give_back_colours();
    if (!status.empty()) write_fully("\033]2;\007");  // the title the game set goes with it
    curs_set(1);
    endwin();
    g_restore_ready = 0;
    delscreen(screen);
    screen = nullptr;
    signals.reset();
    g_wake_write = -1;
    ::close(wake_read);
    ::close(wake_write);
    wake_read = wake_write = -1;
}

void TerminalBackend::Impl::setup_colours() {
    const int colours = tigetnum("colors");
    const bool settable = !terminfo_string("setaf").empty() && !terminfo_string("setab").empty();
    if (!settable || colours < 8)
        depth = ColourDepth::none;
    else if (colours >= 256)
        depth = ColourDepth::full;
    else if (colours >= 16)
        depth = ColourDepth::sixteen;
    else
        depth = ColourDepth::eight;
}

void TerminalBackend::Impl::setup_writer() {
    TerminalCaps caps;
    const std::string cup = terminfo_string("cup");
    caps.cursor_address = [cup](int row, int col) {
        const char* s = tiparm(cup.c_str(), row, col);
        return s ? std::string(s) : std::string();
    };
    caps.column_address = with_one(terminfo_string("hpa"));
    caps.row_address = with_one(terminfo_string("vpa"));
    caps.right = with_one(terminfo_string("cuf"));
    caps.left = with_one(terminfo_string("cub"));
    caps.down = with_one(terminfo_string("cud"));
    caps.right1 = terminfo_string("cuf1");
    caps.left1 = terminfo_string("cub1");
    caps.carriage_return = terminfo_string("cr");
    caps.reset = terminfo_string("sgr0");
    caps.bold = terminfo_string("bold");
    caps.blink = terminfo_string("blink");
    caps.reverse = terminfo_string("rev");
    if (depth != ColourDepth::none) {
        caps.foreground = with_one(terminfo_string("setaf"));
        caps.background = with_one(terminfo_string("setab"));
    }
    caps.depth = depth;
    caps.pending_wrap = tigetflag("xenl") > 0;
    caps.auto_margin = tigetflag("am") > 0;
    caps.insert_char = terminfo_string("ich1");
    if (caps.insert_char.empty())
        if (const auto ich = with_one(terminfo_string("ich"))) caps.insert_char = ich(1);
    for (int i = 0; i < 256; ++i) {
        char buf[MB_LEN_MAX + 1];
        std::mbstate_t state{};
        const std::size_t n = std::wcrtomb(buf, glyph[i], &state);
        caps.glyphs[i] = n == static_cast<std::size_t>(-1) ? std::string("?") : std::string(buf, n);
    }
    original_colours = terminfo_string("op");
    writer.emplace(std::move(caps));
}

void TerminalBackend::Impl::send(const std::string& bytes) {
    if (!write_fully(bytes)) terminal_lost();
}

// The renditions and colours the page left are not carried into the
// shell's screen.
void TerminalBackend::Impl::give_back_colours() {
    if (writer) write_fully(writer->reset_pen() + original_colours);
}

void TerminalBackend::Impl::draw_page() {
    if (!have_page || too_small) return;
    std::string bytes;
    const bool repainted = !in_sync;
    if (!in_sync) {
        // ncurses clears the whole terminal (a larger one too); the page
        // is then painted over it cell by cell. It takes the terminal for
        // being in its own colours, so the page's pen is ended first.
        give_back_colours();
        erase();
        clearok(curscr, TRUE);
        refresh();
        writer->forget();
        bytes = writer->repaint(page);
    } else {
        bytes = writer->update(on_screen, page);
    }
    on_screen = page;
    in_sync = true;
    if (cursor_visible) bytes += writer->place_cursor(cursor_col, cursor_row);
    if (bytes.empty()) return;
    send(bytes);
    ++presentations;
    // The terminal was cleared: the row below the page is drawn again.
    if (repainted && !status.empty()) draw_status();
}

// The status line in the terminal's title (OSC 2, which xterm, tmux and
// most terminals take; those that do not ignore it) and, when the terminal
// has a row below the page, there. Control bytes of the line are dropped,
// so it cannot end the title early.
void TerminalBackend::Impl::draw_status() {
    std::string line;
    for (const char c : TerminalBackend::shell_text(status))
        if (static_cast<unsigned char>(c) >= 32 && c != 127) line += c;
    std::string bytes = "\033]2;" + line + "\007";
    if (!too_small && LINES > screen_rows && writer) {
        // Clipped to the width in characters (a UTF-8 letter is one).
        std::string shown;
        int cells = 0;
        for (std::size_t i = 0; i < line.size() && cells < COLS; ++cells) {
            std::size_t n = 1;
            while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
            shown += line.substr(i, n);
            i += n;
        }
        bytes += writer->reset_pen() + "\033[" + std::to_string(screen_rows + 1) + ";1H" + shown + "\033[K";
        writer->forget();
        if (cursor_visible) bytes += writer->place_cursor(cursor_col, cursor_row);
    }
    send(bytes);
}

void TerminalBackend::Impl::show_page() {
    if (!page_dirty) return;
    page_dirty = false;
    draw_page();
}

void TerminalBackend::Impl::sleep_until(long long deadline_ns) {
    for (;;) {
        service_wakeups();
        hold_while_too_small();
        if (end_signal != 0) return;
        const long long left = deadline_ns - now_ns();
        if (left <= 0) return;
        timespec ts{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        pollfd p{wake_read, POLLIN, 0};
        ppoll(&p, 1, &ts, nullptr);
    }
}

void TerminalBackend::Impl::show_size_message() {
    // Written by ncurses, which takes the terminal for being in its own
    // colours: the page's pen is ended first.
    give_back_colours();
    erase();
    const std::wstring size = L" " + std::to_wstring(COLS) + L"x" + std::to_wstring(LINES);
    // The edition's words from the catalogue; the Russian edition's with
    // every other edition's below them, as it always had the English, for a
    // player who reads no Russian.
    const auto line = [&] {
        std::wstring out;
        for (const unsigned char c : std::string_view("Нужен терминал не меньше 80x25, сейчас"_t))
            out += static_cast<wchar_t>(c < 0x80 ? c : cp866_high_table[c - 0x80]);
        return out + size;
    };
    std::vector<std::wstring> lines = {line()};
    if (russian_edition()) {
        for (int e = 1; e < edition_count(); ++e) {
            const EditionInUse other(e, edition_data_folder());
            lines.push_back(line());
        }
    }
    int row = LINES / 2 - 1;
    if (row < 0) row = 0;
    for (const auto& l : lines) {
        int col = (COLS - static_cast<int>(l.size())) / 2;
        if (col < 0) col = 0;
        mvaddnwstr(row++, col, l.c_str(), COLS - col);
    }
    refresh();
    writer->forget();
}

void TerminalBackend::Impl::relayout() {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
    too_small = LINES < screen_rows || COLS < screen_cols;
    in_sync = false;
    // The terminal may have moved or cut what it showed: paint it all anew.
    clearok(curscr, TRUE);
    if (too_small)
        show_size_message();
    else if (have_page)
        draw_page();
    else
        refresh();
    if (!status.empty()) draw_status();
}

// Ctrl-Z: the terminal is given back while the game is stopped, and taken
// again when it continues.
void TerminalBackend::Impl::suspend() {
    give_back_colours();
    if (!status.empty()) write_fully("\033]2;\007");  // the title the game set goes with it
    curs_set(1);
    endwin();
    struct sigaction dfl {
    }, mine{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &mine);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &mine, nullptr);
    reset_prog_mode();
    curs_set(cursor_visible ? 1 : 0);
    relayout();
}

void TerminalBackend::Impl::service_wakeups() {
    if (!g_wakeup_pending) return;
    g_wakeup_pending = 0;
    bool resize = false;
    bool stop_request = false;
    char buf[64];
    for (;;) {
        ssize_t n = ::read(wake_read, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == 'W') resize = true;
            if (buf[i] == 'Z') stop_request = true;
        }
    }
    if (const int ending = SignalPolicyInPlace::end_signal(); ending != 0) {
        if (end_signal == 0) end_signal = ending;
        return;
    }
    if (stop_request) suspend();
    if (resize) relayout();
}

// While the terminal is too small the game cannot be seen, so it waits:
// keys typed meanwhile are dropped, signals still end it.
void TerminalBackend::Impl::hold_while_too_small() {
    while (too_small && end_signal == 0) {
        pollfd fds[2] = {{wake_read, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        int r = poll(fds, 2, -1);
        if (r < 0 && errno != EINTR) terminal_lost();
        if (r > 0 && fds[1].revents) discard_input();
        service_wakeups();
    }
}

void TerminalBackend::Impl::take_input() {
    unsigned char buf[256];
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r = poll(&p, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if (!(p.revents & POLLIN)) return terminal_lost();  // hung up
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return terminal_lost();
        for (ssize_t i = 0; i < n; ++i) keys.feed(buf[i]);
        if (keys.pending()) pending_since = now_ns();
    }
}

void TerminalBackend::Impl::discard_input() {
    take_input();
    keys.reset();
}

void TerminalBackend::Impl::expire_pending() {
    if (keys.pending() && now_ns() - pending_since >= escape_wait_ns) keys.flush();
}

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) { impl_->start(); }

TerminalBackend::~TerminalBackend() { shutdown(); }

void TerminalBackend::shutdown() {
    if (impl_) impl_->stop();
}

void TerminalBackend::present(const TextPage& page, const Cursor& cursor) {
    auto& t = *impl_;
    t.page = page;
    t.have_page = true;
    t.page_dirty = true;
    t.cursor_col = cursor.col;
    t.cursor_row = cursor.row;
    if (cursor.visible != t.cursor_visible) {
        t.cursor_visible = cursor.visible;
        curs_set(cursor.visible ? 1 : 0);
    }
}

WaitResult TerminalBackend::show() {
    impl_->show_page();
    return {impl_->end_signal};
}

WaitResult TerminalBackend::sleep_until(std::int64_t deadline_ns) {
    impl_->sleep_until(deadline_ns);
    return {impl_->end_signal};
}

KeyPoll TerminalBackend::wait_for_key(std::int64_t deadline_ns) {
    auto& t = *impl_;
    for (;;) {
        t.service_wakeups();
        t.hold_while_too_small();
        if (t.end_signal != 0) return {false, t.end_signal};
        t.take_input();
        if (t.end_signal != 0) return {false, t.end_signal};
        t.expire_pending();
        if (t.keys.has_key()) return {true};
        const long long now = now_ns();
        if (now >= deadline_ns) return {false};
        // A held Esc becomes the Esc key once its moment is over.
        long long until = deadline_ns;
        if (t.keys.pending()) until = std::min(until, t.pending_since + escape_wait_ns);
        int timeout_ms = -1;
        if (until != forever) {
            const long long left = until - now;
            timeout_ms = left <= 0 ? 0 : static_cast<int>(std::min<long long>((left + 999'999) / 1'000'000, 1 << 30));
        }
        pollfd fds[2] = {{t.wake_read, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, timeout_ms) < 0 && errno != EINTR) t.terminal_lost();
    }
}

std::uint8_t TerminalBackend::take_key() { return impl_->keys.next_key(); }

WaitResult TerminalBackend::check() {
    if (SignalPolicyInPlace::end_signal() != 0) impl_->service_wakeups();
    return {impl_->end_signal};
}

void TerminalBackend::ring() { beep(); }

void TerminalBackend::show_status(const std::string& utf8) {
    impl_->status = utf8;
    impl_->draw_status();
}

long TerminalBackend::presentations() const { return impl_->presentations; }

int TerminalBackend::end_signal() const { return impl_->end_signal; }

std::string TerminalBackend::shell_text(std::string_view utf8) {
    if (utf8_codeset()) return std::string(utf8);
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const long u = decode_utf8(utf8.data(), utf8.size(), i);
        char buf[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t n = u < 0 ? static_cast<std::size_t>(-1) : std::wcrtomb(buf, static_cast<wchar_t>(u), &state);
        if (n == static_cast<std::size_t>(-1))
            out += '?';
        else
            out.append(buf, n);
    }
    return out;
}

void TerminalBackend::end_by_signal(int signo) {
    give_back_now();
    kel::end_by_signal(signo);
}

}  // namespace kel
