#include "frontends/terminal/page_writer.h"

namespace kel {

namespace {

bool same_style(const CellStyle& a, const CellStyle& b) {
    return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.blink == b.blink && a.reverse == b.reverse;
}

void take_shorter(std::string& best, std::string candidate) {
    if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

PageWriter::PageWriter(TerminalCaps caps) : caps_(std::move(caps)) {
    for (int a = 0; a < 256; ++a) styles_[a] = cell_style(static_cast<std::uint8_t>(a), caps_.depth);
}

// Whether the current pen draws the character as the style would: a blank
// shows only its background, so its text colour and boldness do not count.
bool PageWriter::pen_shows(const CellStyle& style, std::uint8_t ch) const {
    if (!pen_known_) return false;
    if (same_style(pen_, style)) return true;
    if (ch != ' ' || pen_.reverse || style.reverse) return false;
    return caps_.depth == ColourDepth::none || pen_.bg == style.bg;
}

void PageWriter::set_pen(std::string& out, const CellStyle& s) {
    const bool colours = caps_.depth != ColourDepth::none && caps_.foreground && caps_.background;
    if (!pen_known_ || (pen_.bold && !s.bold) || (pen_.blink && !s.blink) || (pen_.reverse && !s.reverse)) {
        out += caps_.reset;
        pen_ = CellStyle{};
        pen_.fg = pen_.bg = -1;  // the terminal's own colours
    }
    if (s.bold && !pen_.bold) out += caps_.bold;
    if (s.blink && !pen_.blink) out += caps_.blink;
    if (s.reverse && !pen_.reverse) out += caps_.reverse;
    if (colours && pen_.fg != s.fg) out += caps_.foreground(s.fg);
    if (colours && pen_.bg != s.bg) out += caps_.background(s.bg);
    pen_ = s;
    pen_known_ = true;
}

void PageWriter::move(std::string& out, const TextPage* page, int col, int row) {
    if (cursor_known_ && cursor_col_ == col && cursor_row_ == row) return;
    std::string best = caps_.cursor_address(row - 1, col - 1);
    if (cursor_known_) {
        if (caps_.column_address && row == cursor_row_) take_shorter(best, caps_.column_address(col - 1));
        if (caps_.row_address && col == cursor_col_) take_shorter(best, caps_.row_address(row - 1));
        if (row == cursor_row_ && col > cursor_col_) {
            const int n = col - cursor_col_;
            if (n == 1) take_shorter(best, caps_.right1);
            if (caps_.right) take_shorter(best, caps_.right(n));
            // Writing the cells in between again, when the pen draws them
            // as they are, is often the cheapest move of all.
            std::string again;
            for (int c = cursor_col_; page && c < col && again.size() < best.size(); ++c) {
                const std::uint8_t ch = page->ch(c, row);
                if (!pen_shows(style_of(page->attr(c, row)), ch)) {
                    again.clear();
                    break;
                }
                again += caps_.glyphs[ch];
            }
            take_shorter(best, again);
        } else if (row == cursor_row_ && col < cursor_col_) {
            const int n = cursor_col_ - col;
            if (n == 1) take_shorter(best, caps_.left1);
            if (caps_.left) take_shorter(best, caps_.left(n));
            if (col == 1) take_shorter(best, caps_.carriage_return);
        } else if (col == cursor_col_ && row > cursor_row_ && caps_.down) {
            take_shorter(best, caps_.down(row - cursor_row_));
        } else if (col == 1 && row > cursor_row_ && caps_.down && !caps_.carriage_return.empty()) {
            take_shorter(best, caps_.carriage_return + caps_.down(row - cursor_row_));
        }
    }
    out += best;
    cursor_known_ = true;
    cursor_col_ = col;
    cursor_row_ = row;
}

void PageWriter::write_cell(std::string& out, const TextPage& page, int col, int row) {
    // A terminal that wraps at once would scroll the whole screen after
    // its last cell, which is therefore written another way, or not at all.
    if (col == screen_cols && row == screen_rows && caps_.auto_margin && !caps_.pending_wrap) {
        if (!caps_.insert_char.empty()) write_last_cell_by_insert(out, page);
        return;
    }
    const std::uint8_t ch = page.ch(col, row);
    const CellStyle style = style_of(page.attr(col, row));
    move(out, &page, col, row);
    if (!pen_shows(style, ch)) set_pen(out, style);
    out += caps_.glyphs[ch];
    // After the last column the cursor's place depends on the terminal.
    if (col < screen_cols)
        cursor_col_ = col + 1;
    else
        cursor_known_ = false;
}

// The last cell's character goes into the cell before it, and that cell's
// own character is then inserted in front, which pushes it into place.
void PageWriter::write_last_cell_by_insert(std::string& out, const TextPage& page) {
    const int before = screen_cols - 1;
    const std::uint8_t last_ch = page.ch(screen_cols, screen_rows);
    const std::uint8_t before_ch = page.ch(before, screen_rows);
    move(out, &page, before, screen_rows);
    if (!pen_shows(style_of(page.attr(screen_cols, screen_rows)), last_ch))
        set_pen(out, style_of(page.attr(screen_cols, screen_rows)));
    out += caps_.glyphs[last_ch];
    cursor_col_ = screen_cols;
    move(out, nullptr, before, screen_rows);
    out += caps_.insert_char;
    if (!pen_shows(style_of(page.attr(before, screen_rows)), before_ch))
        set_pen(out, style_of(page.attr(before, screen_rows)));
    out += caps_.glyphs[before_ch];
    cursor_col_ = screen_cols;
}

std::string PageWriter::update(const TextPage& from, const TextPage& to) {
    std::string out;
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col) {
            const int o = TextPage::offset(col, row);
            if (from.bytes[o] != to.bytes[o] || from.bytes[o + 1] != to.bytes[o + 1]) write_cell(out, to, col, row);
        }
    return out;
}

std::string PageWriter::repaint(const TextPage& page) {
    std::string out;
    cursor_known_ = false;
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col) write_cell(out, page, col, row);
    return out;
}

std::string PageWriter::place_cursor(int col, int row) {
    std::string out;
    move(out, nullptr, col, row);
    return out;
}

std::string PageWriter::reset_pen() {
    pen_known_ = false;
    return caps_.reset;
}

}  // namespace kel
