// The snowfall over the New Year picture, played by the game's own code on
// the real terminal backend, on a pseudo-terminal: how many bytes a pass
// sends, against the least it could send and against repainting the page.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "base/cp866.h"
#include "base/program.h"
#include "bench.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "frontends/terminal/terminal_backend.h"
#include "game/game_in_play.h"
#include "game/new_year.h"
#include "model/game_state.h"
#include "model/random.h"
#include "pty_child.h"
#include "screens/screens.h"

namespace kel::bench {

namespace {

constexpr std::string_view pass_mark = "\x1b_kelvoran-pass\x1b\\";
constexpr std::string_view repaint_mark = "\x1b_kelvoran-repaint\x1b\\";
constexpr int passes = 40;
constexpr int warm_up = 3;  // passes left out of the averages

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
int count_digits(int n) { return n == 1 ? 0 : digits(n); }  // "ESC [ C" moves one without a count

std::size_t glyph_bytes(std::uint8_t ch) {
    static const auto sizes = [] {
        std::array<std::size_t, 256> a{};
        for (int i = 0; i < 256; ++i) a[i] = cp866_to_utf8(std::string(1, static_cast<char>(i))).size();
        return a;
    }();
    return sizes[ch];
}

// The fewest bytes that move the cursor from (col, row) to (c, r): the
// usual cursor sequences, carriage return and line feed, or writing the
// cells in between again.
std::size_t move_bytes(int row, int col, int r, int c, const TextPage& page) {
    std::size_t best = 4 + digits(r) + digits(c);  // ESC [ r ; c H
    if (row < 1) return best;                      // the cursor's place is unknown
    if (row == r && col == c) return 0;
    if (row == r) {
        best = std::min<std::size_t>(best, 3 + digits(c));  // ESC [ c G
        if (c > col) {
            best = std::min<std::size_t>(best, 3 + count_digits(c - col));
            std::size_t rewrite = 0;
            for (int x = col; x < c; ++x) rewrite += glyph_bytes(page.ch(x, r));
            best = std::min(best, rewrite);
        } else {
            best = std::min<std::size_t>(best, 3 + count_digits(col - c));
            if (c == 1) best = 1;
        }
    } else if (c == col) {
        best = std::min<std::size_t>(best, 3 + digits(r));  // ESC [ r d
        best = std::min<std::size_t>(best, 3 + count_digits(r > row ? r - row : row - r));
        if (r > row) best = std::min<std::size_t>(best, static_cast<std::size_t>(r - row));
    } else if (c == 1 && r > row) {
        best = std::min<std::size_t>(best, 1 + static_cast<std::size_t>(r - row));
    }
    return best;
}

// The least a terminal needs to be sent to turn page a into page b: every
// changed cell's character after the shortest cursor move to it.
std::size_t min_bytes(const TextPage& a, const TextPage& b) {
    std::size_t total = 0;
    int row = 0, col = 0;
    for (int r = 1; r <= screen_rows; ++r)
        for (int c = 1; c <= screen_cols; ++c) {
            if (a.ch(c, r) == b.ch(c, r) && a.attr(c, r) == b.attr(c, r)) continue;
            total += move_bytes(row, col, r, c, b) + glyph_bytes(b.ch(c, r));
            row = c < screen_cols ? r : 0;
            col = c + 1;
        }
    return total;
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Marks the start of every pass in the byte stream and notes the time, the
// frames sent and the least bytes the pass needed; after the passes it
// says a key was pressed.
class PassMarker : public Backend {
public:
    PassMarker(TerminalBackend& t, std::ostringstream& notes) : t_(t), notes_(notes) {}
    void present(const TextPage& page, const Cursor& cursor) override { t_.present(page, cursor); }
    KeyPoll key_waiting() override {
        const KeyPoll key = t_.key_waiting();
        write_all(STDOUT_FILENO, pass_mark);
        notes_ << "pass " << now_seconds() << ' ' << t_.presentations() << ' '
               << (have_last_ ? min_bytes(last_, console().page) : 0) << '\n';
        last_ = console().page;
        have_last_ = true;
        // The first look is the New Year screen's own, before the snow.
        if (key.closed()) return key;
        return {key.waiting || ++looks_ > passes + 1};
    }
    KeyResult read_key() override { return t_.read_key(); }
    WaitResult sleep_micro(std::uint32_t us) override { return t_.sleep_micro(us); }

private:
    TerminalBackend& t_;
    std::ostringstream& notes_;
    TextPage last_;
    bool have_last_ = false;
    int looks_ = 0;
};

int snow_child(int notes_fd) {
    std::ostringstream notes;
    {
        TerminalBackend terminal;
        PassMarker marker(terminal, notes);
        SeededRandom random(20261220);
        GameInPlay in_play(marker, random);
        init_console_toolkit();
        game.year = 2;
        game.season = 1;
        try {
            show_new_year();
        } catch (const ProgramEnd&) { return 2; }
        // The whole page painted anew, as after a resize.
        write_all(STDOUT_FILENO, repaint_mark);
        raise(SIGWINCH);
        terminal.key_waiting();
        write_all(STDOUT_FILENO, repaint_mark);
        terminal.shutdown();
    }
    write_all(notes_fd, notes.str());
    close(notes_fd);
    return 0;
}

std::vector<std::string_view> split(std::string_view s, std::string_view mark) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = s.find(mark);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + mark.size());
    }
}

}  // namespace

Figures snow_figures(const Settings& s) {
    GameFolder folder(s.data_dir);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    PtyChild child(folder.path(), [&] {
        close(fds[0]);
        return snow_child(fds[1]);
    });
    close(fds[1]);
    const int status = child.finish(60);
    std::string notes;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) notes.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    if (status != 0) throw std::runtime_error("the snowfall run failed (status " + std::to_string(status) + ")");

    struct Look {
        double t;
        long frames;
        std::size_t min;
    };
    std::vector<Look> looks;
    std::istringstream in(notes);
    std::string word;
    Look l{};
    while (in >> word >> l.t >> l.frames >> l.min) looks.push_back(l);

    const std::string_view out = child.output();
    const auto halves = split(out, repaint_mark);
    if (halves.size() < 3 || looks.size() < static_cast<std::size_t>(passes + 2))
        throw std::runtime_error("the snowfall run left no marks");
    const auto segments = split(halves[0], pass_mark);
    // segments[0] is the picture and the texts; segments[k + 1] follows
    // look k; look 0 is the screen's own, look 1 starts pass 1.
    double bytes = 0, least = 0, frames = 0;
    int counted = 0;
    for (int pass = 1 + warm_up; pass <= passes; ++pass) {
        bytes += static_cast<double>(segments[static_cast<std::size_t>(pass) + 1].size());
        least += static_cast<double>(looks[static_cast<std::size_t>(pass) + 1].min);
        frames += static_cast<double>(looks[static_cast<std::size_t>(pass) + 1].frames -
                                      looks[static_cast<std::size_t>(pass)].frames);
        ++counted;
    }
    bytes /= counted;
    least /= counted;
    frames /= counted;
    const double pass_s = (looks[passes + 1].t - looks[1 + warm_up].t) / (passes - warm_up);
    const double repaint = static_cast<double>(halves[1].size());

    Figures f;
    f.push_back({"snow_bytes_per_pass", bytes, "bytes", 0, bytes <= 1.5 * least,
                 "<= 1.5 x snow_min_bytes_per_pass = " + std::to_string(static_cast<long>(1.5 * least)), true});
    f.push_back({"snow_min_bytes_per_pass",
                 least,
                 "bytes",
                 0,
                 {},
                 "the cells changed in a pass, each after the shortest cursor move"});
    f.push_back({"snow_full_redraw_bytes",
                 repaint * frames,
                 "bytes",
                 0,
                 {},
                 "the whole page (" + std::to_string(static_cast<long>(repaint)) + " bytes) at each frame of a pass"});
    // The frames of a pass follow from the coalescing of its waits, not from
    // the machine's speed: at least 4 a second of the pass's nominal 140 ms.
    const double per_second = frames / pass_s;
    char rate[64];
    std::snprintf(rate, sizeof rate, "%.1f", per_second);
    f.push_back({"snow_presentations_per_pass", frames, "frames", 1, frames >= 4 * 0.140,
                 std::string(">= 4 a second of the nominal 140 ms pass (here ") + rate + " a second)", true});
    f.push_back({"snow_pass_ms", pass_s * 1000, "ms", 1, pass_s * 1000 >= 140 && pass_s * 1000 <= 154,
                 "140 .. 154 (100 waits of 1.4 ms, at most 10 % more)"});
    return f;
}

}  // namespace kel::bench
