// The page writer checked against a small terminal of our own: every byte
// it sends is interpreted as an xterm-like terminal would (and anything
// that terminal does not know fails the test), and the screen that results
// must show the page, cell by cell, in the look the attribute asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp866.h"
#include "frontends/terminal/page_writer.h"

namespace kel {
namespace {

std::string num(int n) { return std::to_string(n); }

// ---------------------------------------------------------------------------
// The terminal's capabilities, written by hand as xterm's terminfo gives them.

struct Terminal {
    const char* name;
    ColourDepth depth;
    bool colour_caps;  // setaf/setab present
    bool moves;        // the optional cursor moves present (else only cup)
    // After a character in the last column the cursor stays there, and only the next character
    // wraps (terminfo's xenl).
    bool pending_wrap;
    // The terminal wraps at all (am); without it the cursor stays in the last column and further
    // characters overwrite that cell.
    bool auto_margin;
    bool inserts = false;  // can insert a character (ich1)
};

// Three forms by range: 4 gives 34, 12 gives 94 and 208 gives 38;5;208. Emulator::rendition takes
// a number only in the form used here and throws on 38;5;12.
std::string xterm_foreground(int n) {
    if (n < 8) return "\x1b[3" + num(n) + "m";
    if (n < 16) return "\x1b[9" + num(n - 8) + "m";
    return "\x1b[38;5;" + num(n) + "m";
}

// The bright backgrounds are 100 to 107, built as "10" and a digit: 10 gives 102.
std::string xterm_background(int n) {
    if (n < 8) return "\x1b[4" + num(n) + "m";
    if (n < 16) return "\x1b[10" + num(n - 8) + "m";
    return "\x1b[48;5;" + num(n) + "m";
}

// The capabilities take rows and columns from 0, as terminfo does, while the sequences and the
// rest of this test count from 1, hence each + 1. What a terminal lacks stays unset, and the
// writer must do without it.
TerminalCaps caps_for(const Terminal& t) {
    TerminalCaps caps;
    caps.cursor_address = [](int row, int col) { return "\x1b[" + num(row + 1) + ";" + num(col + 1) + "H"; };
    if (t.moves) {
        caps.column_address = [](int col) { return "\x1b[" + num(col + 1) + "G"; };
        caps.row_address = [](int row) { return "\x1b[" + num(row + 1) + "d"; };
        caps.right = [](int n) { return "\x1b[" + num(n) + "C"; };
        caps.left = [](int n) { return "\x1b[" + num(n) + "D"; };
        caps.down = [](int n) { return "\x1b[" + num(n) + "B"; };
        caps.right1 = "\x1b[C";
        caps.left1 = "\b";
        caps.carriage_return = "\r";
    }
    caps.reset = "\x1b[m";
    caps.bold = "\x1b[1m";
    caps.blink = "\x1b[5m";
    caps.reverse = "\x1b[7m";
    // Depends on colour_caps and not on the depth: one terminal has the colour sequences but depth
    // none, and there the emulator throws if the writer sends one.
    if (t.colour_caps) {
        caps.foreground = xterm_foreground;
        caps.background = xterm_background;
    }
    caps.depth = t.depth;
    caps.pending_wrap = t.pending_wrap;
    caps.auto_margin = t.auto_margin;
    if (t.inserts) caps.insert_char = "\x1b[@";
    for (int i = 0; i < 256; ++i) caps.glyphs[i] = cp866_to_utf8(std::string(1, static_cast<char>(i)));
    return caps;
}

// ---------------------------------------------------------------------------
// The terminal: 80x25 cells, a cursor, a pen. It knows exactly the
// sequences above, CR, BS and UTF-8 characters; anything else throws.

struct Cell {
    std::string glyph = "#";  // what the terminal showed before we came
    int fg = -1, bg = -1;     // -1: the terminal's own colour
    bool bold = false, blink = false, reverse = false;
};

// feed cuts the bytes into sequences, CR, BS and characters. control_sequence moves the cursor,
// inserts blanks or hands the parameters to rendition, which changes the pen; put stamps the pen
// and a glyph on the cell at the cursor. It is stricter than a real terminal, so that a writer
// that leans on clamping at the edges fails. The scroll and write counts keep what the final
// screen can hide.
class Emulator {
public:
    Emulator(bool pending_wrap, bool auto_margin, bool colours_allowed)
        : xenl_(pending_wrap), am_(auto_margin), colours_allowed_(colours_allowed) {}

    // Nothing is kept between calls about a half-read sequence or character: each must be complete
    // within one call, or it throws.
    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            const std::size_t start = i;
            try {
                if (b == 0x1b) {
                    i = control_sequence(bytes, i);
                } else if (b == '\r') {
                    col_ = 1;
                    pending_ = false;
                    ++i;
                } else if (b == '\b') {
                    if (col_ == 1) throw std::runtime_error("backspace at the first column");
                    --col_;
                    // Column 80 with a wrap pending is still column 80, so a backspace there goes
                    // to 79 and the wrap is off.
                    pending_ = false;
                    ++i;
                } else if (b < 0x20 || b == 0x7f) {
                    throw std::runtime_error("control byte " + num(b));
                } else if (b < 0x80) {
                    put(std::string(1, static_cast<char>(b)));
                    ++i;
                } else {
                    // The lead byte gives the length: 0xE2 means 3 bytes, 0xD0 means 2. From 0x80
                    // to 0xBF it is a stray continuation byte and gives 0, which is refused.
                    const int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
                    if (len == 0 || i + len > bytes.size()) throw std::runtime_error("broken UTF-8");
                    for (int k = 1; k < len; ++k)
                        if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                            throw std::runtime_error("broken UTF-8");
                    put(std::string(bytes.substr(i, len)));
                    i += len;
                }
            } catch (const std::runtime_error& e) {
                // The inner throws know only what is wrong; this adds where. Control bytes are
                // shown with a caret, so ESC, 27, becomes ^[ as 27 + 64 is 91.
                std::ostringstream msg;
                msg << "terminal cannot take byte " << start << " of " << bytes.size() << ": " << e.what()
                    << " near \"";
                for (char c : bytes.substr(start, 16))
                    if (static_cast<unsigned char>(c) < 0x20)
                        msg << "^" << static_cast<char>(c + 64);
                    else
                        msg << c;
                msg << "\"";
                throw std::runtime_error(msg.str());
            }
        }
    }

    // Places count from 1 and the array from 0: (80, 25) is index 24 * 80 + 79 = 1999.
    const Cell& at(int col, int row) const { return cells_[(row - 1) * screen_cols + (col - 1)]; }
    int col() const { return col_; }
    int row() const { return row_; }
    bool pending() const { return pending_; }
    int scrolls() const { return scrolls_; }
    // Counts the characters put at that place. A cell filled by the shift of an insert does not
    // count, nor do the counts move when the screen scrolls.
    int writes_at(int col, int row) const { return writes_[(row - 1) * screen_cols + (col - 1)]; }

private:
    std::size_t control_sequence(std::string_view s, std::size_t i) {
        if (i + 1 >= s.size() || s[i + 1] != '[') throw std::runtime_error("escape without [");
        std::size_t j = i + 2;
        std::string params;
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) params += s[j++];
        if (j >= s.size()) throw std::runtime_error("unfinished sequence");
        const char final_byte = s[j];
        std::vector<int> p;
        if (!params.empty()) {
            // -1 marks a parameter that has no digit yet, so "5;" and "1;;2" are caught while a
            // real 0 gets through to the checks below.
            p.push_back(-1);
            for (char c : params)
                if (c == ';') {
                    if (p.back() < 0) throw std::runtime_error("empty parameter");
                    p.push_back(-1);
                } else {
                    // The first digit replaces the -1 and later ones shift: "12" goes -1, 1, 12.
                    p.back() = (p.back() < 0 ? 0 : p.back() * 10) + (c - '0');
                }
            if (p.back() < 0) throw std::runtime_error("empty parameter");
        }
        // A move with no number means 1, as in ESC [ C. A 0 is refused instead of being read as 1.
        auto count = [&]() {
            if (p.empty()) return 1;
            if (p.size() != 1 || p[0] < 1) throw std::runtime_error("bad count");
            return p[0];
        };
        auto one = [&]() {
            if (p.size() != 1) throw std::runtime_error("one parameter wanted");
            return p[0];
        };
        switch (final_byte) {
            case 'H':
                if (p.size() != 2 || p[0] < 1 || p[0] > screen_rows || p[1] < 1 || p[1] > screen_cols)
                    throw std::runtime_error("bad cursor address");
                row_ = p[0];
                col_ = p[1];
                break;
            case 'G': {
                const int c = one();
                if (c < 1 || c > screen_cols) throw std::runtime_error("bad column");
                col_ = c;
                break;
            }
            case 'd': {
                const int r = one();
                if (r < 1 || r > screen_rows) throw std::runtime_error("bad row");
                row_ = r;
                break;
            }
            case 'C': {
                const int n = count();
                // xterm would stop at the edge; here it is an error, so a writer with a wrong idea
                // of where the cursor stands is found out.
                if (col_ + n > screen_cols) throw std::runtime_error("move right off the screen");
                col_ += n;
                break;
            }
            case 'D': {
                const int n = count();
                if (col_ - n < 1) throw std::runtime_error("move left off the screen");
                col_ -= n;
                break;
            }
            case 'B': {
                const int n = count();
                if (row_ + n > screen_rows) throw std::runtime_error("move down off the screen");
                row_ += n;
                break;
            }
            case '@': {
                // Insert blanks at the cursor; the row's last cells drop off.
                const int n = count();
                if (col_ + n - 1 > screen_cols) throw std::runtime_error("insert off the screen");
                Cell* line = &cells_[(row_ - 1) * screen_cols];
                // From the right end leftwards, so that each cell is read before it is
                // overwritten. With n = 1 at column 79, the cell there moves to column 80 and 79
                // turns blank: the last cell is filled without a character being put in it and
                // thus without a wrap.
                for (int c = screen_cols; c >= col_ + n; --c) line[c - 1] = line[c - 1 - n];
                for (int c = col_; c < col_ + n; ++c) {
                    line[c - 1] = Cell{};
                    line[c - 1].glyph = " ";
                    // Inserted blanks take the pen's background and nothing else of its look.
                    line[c - 1].bg = pen_.bg;
                }
                break;
            }
            case 'm': rendition(params); return j + 1;  // renditions leave the cursor and its pending wrap alone
            default: throw std::runtime_error(std::string("unknown sequence final ") + final_byte);
        }
        // All the sequences but the renditions cancel a pending wrap, so the next character goes
        // where the cursor stands and not to a new row.
        pending_ = false;
        return j + 1;
    }

    // Matches whole parameter strings, so each rendition must come in a sequence of its own; "1;5"
    // is unknown and throws.
    void rendition(const std::string& params) {
        auto colour = [&](int& target, int value) {
            if (!colours_allowed_) throw std::runtime_error("colour sent to a terminal without colours");
            target = value;
        };
        if (params.empty()) {
            pen_ = Cell{};
        } else if (params == "1") {
            pen_.bold = true;
        } else if (params == "5") {
            pen_.blink = true;
        } else if (params == "7") {
            pen_.reverse = true;
        } else if (params.size() == 2 && params[0] == '3' && params[1] <= '7') {
            colour(pen_.fg, params[1] - '0');
        } else if (params.size() == 2 && params[0] == '9' && params[1] <= '7') {
            colour(pen_.fg, 8 + params[1] - '0');
        } else if (params.size() == 2 && params[0] == '4' && params[1] <= '7') {
            colour(pen_.bg, params[1] - '0');
        } else if (params.size() == 3 && params.substr(0, 2) == "10" && params[2] <= '7') {
            colour(pen_.bg, 8 + params[2] - '0');
        } else if (params.rfind("38;5;", 0) == 0 || params.rfind("48;5;", 0) == 0) {
            const int n = std::stoi(params.substr(5));
            // Colours below 16 have shorter forms and are refused here. Writing n back and
            // comparing catches leading zeros such as 016.
            if (n < 16 || n > 255 || params.substr(5) != num(n)) throw std::runtime_error("bad colour " + params);
            colour(params[0] == '3' ? pen_.fg : pen_.bg, n);
        } else {
            throw std::runtime_error("unknown rendition " + params);
        }
    }

    // On the last row everything moves up and the new row is filled with the '#' of an untouched
    // cell, so a scroll leaves wrong cells behind as well as raising scrolls_.
    void line_feed() {
        if (row_ < screen_rows) {
            ++row_;
            return;
        }
        ++scrolls_;
        for (int i = 0; i < (screen_rows - 1) * screen_cols; ++i) cells_[i] = cells_[i + screen_cols];
        for (int i = (screen_rows - 1) * screen_cols; i < screen_rows * screen_cols; ++i) cells_[i] = Cell{};
    }

    // A pending wrap is carried out only when the next character comes, before it lands. So with
    // am and xenl the last cell can be written and the screen holds still until one more character
    // follows; with am alone the cursor returns to column 1 and the screen scrolls at once.
    void put(std::string glyph) {
        if (pending_) {
            col_ = 1;
            line_feed();
            pending_ = false;
        }
        Cell& c = cells_[(row_ - 1) * screen_cols + (col_ - 1)];
        c = pen_;
        c.glyph = std::move(glyph);
        ++writes_[(row_ - 1) * screen_cols + (col_ - 1)];
        if (col_ < screen_cols) {
            ++col_;
        } else if (am_ && xenl_) {
            pending_ = true;
        } else if (am_) {
            col_ = 1;
            line_feed();
        }
    }

    bool xenl_, am_, colours_allowed_;
    std::array<Cell, screen_cols * screen_rows> cells_{};
    std::array<int, screen_cols * screen_rows> writes_{};
    Cell pen_;
    int col_ = 1, row_ = 1;
    bool pending_ = false;
    int scrolls_ = 0;
};

// Whether the terminal shows the page: every cell's glyph and look. A blank
// shows only its background, so its text colour, boldness and blinking do
// not count unless it is drawn in reverse. Without colours only the
// renditions count. skip_corner: the cell a wrapping terminal cannot write.
::testing::AssertionResult shows(const Emulator& e, const TextPage& page, const TerminalCaps& caps, bool skip_corner) {
    int wrong = 0;
    std::ostringstream msg;
    const bool colours = caps.depth != ColourDepth::none;
    std::array<CellStyle, 256> styles;
    for (int a = 0; a < 256; ++a) styles[a] = cell_style(static_cast<std::uint8_t>(a), caps.depth);
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col) {
            if (skip_corner && col == screen_cols && row == screen_rows) continue;
            const Cell& got = e.at(col, row);
            const std::string& glyph = caps.glyphs[page.ch(col, row)];
            const CellStyle& want = styles[page.attr(col, row)];
            bool ok = got.glyph == glyph && got.reverse == want.reverse;
            if (glyph == " " && !want.reverse) {
                // A blank in 0x17 passes for one in 0x1F: the two differ only in the bright bit of
                // the text colour.
                ok = ok && (!colours || got.bg == want.bg);
            } else {
                ok = ok && got.bold == want.bold && got.blink == want.blink;
                if (colours) ok = ok && got.fg == want.fg && got.bg == want.bg;
            }
            if (!ok && ++wrong <= 5)
                msg << "\n  (" << col << "," << row << ") shows \"" << got.glyph << "\" fg " << got.fg << " bg "
                    << got.bg << (got.bold ? " bold" : "") << (got.blink ? " blink" : "")
                    << (got.reverse ? " reverse" : "") << "; wanted \"" << glyph << "\" fg " << want.fg << " bg "
                    << want.bg << (want.bold ? " bold" : "") << (want.blink ? " blink" : "")
                    << (want.reverse ? " reverse" : "");
        }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " cells wrong" << msg.str();
}

// ---------------------------------------------------------------------------
// Pages and the changes between them.

struct PageMaker {
    explicit PageMaker(unsigned seed) : rng(seed) {
        // A few attributes per run, so that neighbouring cells often share
        // one, plus ones that turn bold, blink and a background on and off.
        attrs = {0x07, 0x0F, 0x87, 0x70, 0x1F, 0x17};
        for (int i = 0; i < 4; ++i) attrs.push_back(static_cast<std::uint8_t>(rng() & 0xFF));
    }

    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    std::uint8_t some_char() {
        static constexpr std::uint8_t chars[] = {' ',  ' ',  ' ',  ' ',  ' ',  '*',  'A',  'z', 0,   0xB0,
                                                 0xDB, 0x8F, 0xE0, 0xFF, 0xC4, 0x01, 0x7F, '.', '~', 0x20};
        // One in four is any of the 256 bytes; the others come from the list, where 6 of the 20
        // entries are blanks. sizeof gives the number of entries only because each is one byte.
        return below(4) == 0 ? static_cast<std::uint8_t>(below(256)) : chars[below(sizeof chars)];
    }
    std::uint8_t some_attr() { return attrs[below(static_cast<int>(attrs.size()))]; }

    TextPage random_page() {
        TextPage p;
        for (int row = 1; row <= screen_rows; ++row)
            for (int col = 1; col <= screen_cols; ++col) p.set(col, row, some_char(), some_attr());
        return p;
    }

    // kinds is the number of kinds, used as the bound of the draw in the test, so a new kind goes
    // before it.
    enum Kind { sparse, dense, attributes, renditions, last_column, corner, nothing, flakes, kinds };

    TextPage change(const TextPage& from, Kind kind) {
        TextPage p = from;
        auto each_cell = [&](int percent, auto&& f) {
            for (int row = 1; row <= screen_rows; ++row)
                for (int col = 1; col <= screen_cols; ++col)
                    if (below(100) < percent) f(col, row);
        };
        switch (kind) {
            case sparse:
                for (int n = 1 + below(40); n > 0; --n)
                    p.set(1 + below(screen_cols), 1 + below(screen_rows), some_char(), some_attr());
                break;
            case dense: each_cell(70, [&](int c, int r) { p.set(c, r, some_char(), some_attr()); }); break;
            case attributes: each_cell(30, [&](int c, int r) { p.set(c, r, p.ch(c, r), some_attr()); }); break;
            case renditions: {
                // Blink, the bright bit (bold on eight colours) and the
                // background (reverse without colours) turned on and off.
                static constexpr std::uint8_t bits[] = {0x80, 0x08, 0x70, 0x88};
                // Flipping bits leaves the others alone and makes the change certain: ^ with a
                // nonzero mask never gives the same attribute back.
                each_cell(25, [&](int c, int r) { p.set(c, r, p.ch(c, r), p.attr(c, r) ^ bits[below(4)]); });
                break;
            }
            case last_column:
                for (int r = 1; r <= screen_rows; ++r)
                    if (below(2)) p.set(screen_cols, r, some_char(), some_attr());
                // The last cell is set every time and the others by the toss of a coin, since it
                // is the one place where a character can scroll the screen.
                p.set(screen_cols, screen_rows, some_char(), some_attr());
                if (below(2)) p.set(1, 1 + below(screen_rows), some_char(), some_attr());
                break;
            case corner:
                // Flipping one bit of each makes this a sure change, and it is the only one on the
                // page.
                p.set(screen_cols, screen_rows, static_cast<std::uint8_t>(p.ch(screen_cols, screen_rows) ^ 1),
                      p.attr(screen_cols, screen_rows) ^ 0x80);
                break;
            case nothing: break;
            case flakes:
                // 30 to 89 draws, all in one attribute, so no pen change is needed between the
                // cells.
                for (int n = 30 + below(60); n > 0; --n)
                    p.set(1 + below(screen_cols), 1 + below(screen_rows), below(2) ? '*' : ' ', 0x1F);
                break;
            case kinds: break;
        }
        return p;
    }

    std::mt19937 rng;
    std::vector<std::uint8_t> attrs;
};

const Terminal terminals[] = {
    {"xterm-256color", ColourDepth::full, true, true, true, true},
    {"16 colours", ColourDepth::sixteen, true, true, true, true},
    {"8 colours", ColourDepth::eight, true, true, true, true},
    {"no colours", ColourDepth::none, false, true, true, true},
    {"no colours, setaf present", ColourDepth::none, true, true, true, true},
    {"16 colours, only cup", ColourDepth::sixteen, true, false, true, true},
    {"wraps at once (am, no xenl)", ColourDepth::sixteen, true, true, false, true},
    {"wraps at once, inserts characters", ColourDepth::sixteen, true, true, false, true, true},
    {"wraps at once, inserts, no colours", ColourDepth::none, false, false, false, true, true},
    {"8 colours, no margins", ColourDepth::eight, true, true, false, false},
    {"256 colours, xenl without am", ColourDepth::full, true, true, true, false},
};

// The one cell a terminal that wraps at once, and cannot insert a
// character, cannot be given.
bool corner_unwritable(const Terminal& t) { return t.auto_margin && !t.pending_wrap && !t.inserts; }

// The first cell, in writing order, that differs between two pages.
std::optional<std::pair<int, int>> first_change(const TextPage& a, const TextPage& b, bool skip_corner) {
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col) {
            if (skip_corner && col == screen_cols && row == screen_rows) continue;
            if (a.ch(col, row) != b.ch(col, row) || a.attr(col, row) != b.attr(col, row))
                return std::make_pair(col, row);
        }
    return std::nullopt;
}

// Repaints a random page, then runs a chain of random changes through one
// writer, with the cursor placed, the pen reset and the terminal written by
// someone else in between; after each step the terminal must show the page.
TEST(PageWriter, TerminalShowsEveryPageOfARandomChain) {
    // Writer, emulator and page live for a whole chain, because what the writer remembers of the
    // cursor and the pen from one step is what the next step puts to the test. A fresh pair for
    // each step would only try the first update.
    for (const Terminal& t : terminals) {
        const TerminalCaps caps = caps_for(t);
        const bool skip = corner_unwritable(t);
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string(t.name) + ", seed " + num(static_cast<int>(seed)));
            PageMaker maker(seed);
            PageWriter writer(caps);
            Emulator term(t.pending_wrap, t.auto_margin, t.depth != ColourDepth::none);
            TextPage page = maker.random_page();
            term.feed(writer.repaint(page));
            ASSERT_TRUE(shows(term, page, caps, skip)) << "after the repaint";
            for (int step = 0; step < 10; ++step) {
                const auto kind = static_cast<PageMaker::Kind>(maker.below(PageMaker::kinds));
                SCOPED_TRACE("step " + num(step) + ", change kind " + num(kind));
                const TextPage next = maker.change(page, kind);
                // Found before the cursor is placed, as one of the cases puts the cursor next to
                // it; empty when nothing the terminal can be given has changed.
                const auto first = first_change(page, next, skip);
                // Callers add offsets without looking at the edges, so the place is clamped here.
                // A failed ASSERT leaves only this lambda, not the test; the HasFatalFailure check
                // after the switch ends the test.
                auto place_cursor = [&](int col, int row) {
                    col = std::clamp(col, 1, screen_cols);
                    row = std::clamp(row, 1, screen_rows);
                    term.feed(writer.place_cursor(col, row));
                    ASSERT_EQ(term.col(), col);
                    ASSERT_EQ(term.row(), row);
                    ASSERT_FALSE(term.pending());
                };
                bool forgotten = false;
                // 0, 1, 2 and 6 are for disturbing the cursor or the pen; 3, 4 and 5 fall to the
                // default, so about three steps in seven go straight from one update to the next.
                switch (maker.below(7)) {
                    case 0:
                        // The cursor shown somewhere, then moved short ways:
                        // along its row, to the row's start, down its column.
                        for (int n = 1 + maker.below(4); n > 0; --n) {
                            const int col = term.col(), row = term.row(), d = 1 + maker.below(3);
                            const int way = maker.below(5);
                            if (way == 0)
                                place_cursor(1 + maker.below(screen_cols), 1 + maker.below(screen_rows));
                            else if (way == 1)
                                place_cursor(col + d, row);
                            else if (way == 2)
                                place_cursor(col - d, row);
                            else if (way == 3)
                                place_cursor(1, row + maker.below(2) * d);
                            else
                                place_cursor(col, row + d);
                        }
                        break;
                    case 6:
                        // Shown just after the first change: the update starts leftwards.
                        if (first) place_cursor(first->first + 1 + maker.below(3), first->second);
                        break;
                    case 1: {
                        const std::string reset = writer.reset_pen();
                        // The reset also goes to the emulator, so if the writer still counted on
                        // its old pen, the cells of the next update would show it.
                        ASSERT_EQ(reset, caps.reset);
                        term.feed(reset);
                        break;
                    }
                    case 2: {
                        // Someone else moved the cursor and left their own pen.
                        writer.forget();
                        forgotten = true;
                        // Bold, blink and reverse on, then colours and a stray place, so that
                        // anything the writer still assumed shows up. Colours are left out where
                        // the emulator would refuse them.
                        std::string junk = "\x1b[1m\x1b[5m\x1b[7m";
                        if (t.depth != ColourDepth::none) junk += xterm_foreground(maker.below(256)) + "\x1b[44m";
                        junk +=
                            "\x1b[" + num(1 + maker.below(screen_rows)) + ";" + num(1 + maker.below(screen_cols)) + "H";
                        term.feed(junk);
                        break;
                    }
                    default: break;
                }
                ASSERT_FALSE(::testing::Test::HasFatalFailure());
                const std::string out = writer.update(page, next);
                if (!first_change(page, next, false)) { EXPECT_EQ(out, "") << "an unchanged page sends nothing"; }
                if (forgotten && first) {
                    // Nothing of the terminal's state can be relied on:
                    // an absolute move, then the pen from scratch. (The
                    // last cell, written by an insert, starts one before.)
                    const bool by_insert = t.inserts && !t.pending_wrap && t.auto_margin &&
                                           *first == std::make_pair(screen_cols, screen_rows);
                    // by_insert counts as 0 or 1. For a lone change in the last cell the address
                    // is row 24 and column 80 - 1 - 1 = 78, both from 0, which is sent as ESC [ 25
                    // ; 79 H.
                    const std::string start =
                        caps.cursor_address(first->second - 1, first->first - 1 - by_insert) + caps.reset;
                    EXPECT_EQ(out.substr(0, start.size()), start);
                }
                term.feed(out);
                // The whole page is compared and not just the changes, so cells spoiled on the way
                // are caught too.
                ASSERT_TRUE(shows(term, next, caps, skip));
                page = next;
            }
            // A scroll could be painted over by a later step, so the count is looked at and not
            // only the screen.
            EXPECT_EQ(term.scrolls(), 0) << "the screen scrolled";
            if (skip) { EXPECT_EQ(term.writes_at(screen_cols, screen_rows), 0) << "the last cell was written"; }
        }
    }
}

// The shortest of the terminal's cursor moves from one cell to another
// (from column 0: the cursor's place is not known).
std::size_t shortest_move(const TerminalCaps& caps, std::pair<int, int> from, int col, int row) {
    // The absolute address works from anywhere and is the one to beat. From (10, 5) to (11, 5) it
    // takes 7 bytes and right1 takes 3; one step left takes the 1 byte of BS.
    std::size_t best = caps.cursor_address(row - 1, col - 1).size();
    const auto [fc, fr] = from;
    if (fc == 0) return best;
    if (fc == col && fr == row) return 0;
    // An empty string stands for a move the terminal does not have; counted, its length of 0 would
    // always win.
    auto consider = [&](const std::string& s) {
        if (!s.empty()) best = std::min(best, s.size());
    };
    if (fr == row) {
        consider(caps.column_address(col - 1));
        if (col > fc) consider(caps.right(col - fc));
        if (col == fc + 1) consider(caps.right1);
        if (col < fc) consider(caps.left(fc - col));
        if (col == fc - 1) consider(caps.left1);
        if (col == 1) consider(caps.carriage_return);
    }
    if (fc == col) {
        consider(caps.row_address(row - 1));
        if (row > fr) consider(caps.down(row - fr));
    }
    // From (40, 5) to (1, 6) CR and down make 5 bytes against 6 for the address.
    if (col == 1 && row > fr) consider(caps.carriage_return + caps.down(row - fr));
    return best;
}

// A snowfall step sends little more than the cells that changed, each with
// the cheapest cursor move to it and its character.
TEST(PageWriter, SnowfallSendsLittleMoreThanTheChangedCells) {
    struct Case {
        const char* name;
        ColourDepth depth;
        std::uint8_t sky;  // the blanks around the flakes (0x1F: the flakes' own)
    };
    const Case cases[] = {
        {"256 colours", ColourDepth::full, 0x1F},
        {"16 colours", ColourDepth::sixteen, 0x1F},
        {"16 colours, sky in grey on blue", ColourDepth::sixteen, 0x17},
        {"256 colours, sky in grey on blue", ColourDepth::full, 0x17},
        {"8 colours, sky in grey on blue", ColourDepth::eight, 0x17},
        {"no colours", ColourDepth::none, 0x1F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TerminalCaps caps = caps_for({c.name, c.depth, c.depth != ColourDepth::none, true, true, true});
        for (unsigned seed = 1; seed <= 5; ++seed) {
            std::mt19937 rng(seed);
            TextPage sky;
            for (int r = 1; r <= screen_rows; ++r)
                for (int col = 1; col <= screen_cols; ++col) sky.set(col, r, ' ', c.sky);
            // Fifty flakes, each falling one row (some drifting sideways),
            // about a hundred changed cells in all; some in the last column.
            std::vector<std::pair<int, int>> flakes;
            // Rows 1 to 24, so that every flake has a row to fall to.
            for (int i = 0; i < 50; ++i)
                flakes.push_back({1 + static_cast<int>(rng() % screen_cols), 1 + static_cast<int>(rng() % 24)});
            // Random flakes may miss the edges, so two are put in the last column, one of them to
            // land on the last row.
            flakes.push_back({screen_cols, 3});
            flakes.push_back({screen_cols, 24});
            // b starts from the bare sky and not from a, so the flakes' old cells turn blank by
            // themselves. The 52 flakes change at most 104 cells, fewer where one lands on
            // another's old place or two meet, hence the looser check for more than 60.
            TextPage a = sky, b = sky;
            for (auto [col, row] : flakes) a.set(col, row, '*', 0x1F);
            for (auto [col, row] : flakes) {
                const int drift = static_cast<int>(rng() % 3) - 1;
                b.set(std::clamp(col + drift, 1, screen_cols), row + 1, '*', 0x1F);
            }

            PageWriter writer(caps);
            Emulator term(true, true, c.depth != ColourDepth::none);
            term.feed(writer.repaint(a));
            const std::string out = writer.update(a, b);
            term.feed(out);
            ASSERT_TRUE(shows(term, b, caps, false));

            // The bound follows the writing order, cell by cell: the cheapest move from where the
            // cursor was left plus the glyph, with nothing for the pen.
            std::size_t bound = 0;
            int changed = 0;
            std::pair<int, int> cursor{0, 0};  // unknown after the repaint
            for (int row = 1; row <= screen_rows; ++row)
                for (int col = 1; col <= screen_cols; ++col) {
                    if (a.ch(col, row) == b.ch(col, row) && a.attr(col, row) == b.attr(col, row)) continue;
                    ++changed;
                    bound += shortest_move(caps, cursor, col, row) + caps.glyphs[b.ch(col, row)].size();
                    // After the last column the cursor's place is the terminal's business.
                    cursor = col < screen_cols ? std::make_pair(col + 1, row) : std::make_pair(0, 0);
                }
            EXPECT_GT(changed, 60);
            // The fifth on top leaves room for what the bound does not count, such as pen changes:
            // a bound of 500 bytes allows 600.
            EXPECT_LE(out.size(), bound * 12 / 10) << "seed " << seed << ": " << changed << " cells changed";

            EXPECT_EQ(writer.update(b, b), "") << "an unchanged page sends nothing";
        }
    }
}

}  // namespace
}  // namespace kel
