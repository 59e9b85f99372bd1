#include "console/colors.h"
#include "console/console.h"
#include "console/toolkit.h"

namespace kel {

void set_colors(std::uint8_t fg, std::uint8_t bg) {
    text_color(fg);
    text_background(bg);
}

namespace {

// Whether the cells from (col, row), width across and height down, lie on
// the screen short of its last column, where a written character would
// move the cursor to the next row; drawn straight into the page then,
// when no one watches the cells written one by one.
bool drawn_at_once(const ConsoleState& con, int col, int row, int width, int height) {
    return !con.on_cell_written && col >= 1 && row >= 1 && width >= 0 && height >= 0 && col + width <= screen_cols &&
           row + height - 1 <= screen_rows;
}

std::uint8_t* cell(ConsoleState& con, int col, int row) { return &con.page.bytes[TextPage::offset(col, row)]; }

void store_cell(std::uint8_t* cell, std::uint8_t ch, std::uint8_t attr) {
    cell[0] = ch;
    cell[1] = attr;
}

std::uint8_t with_color(std::uint8_t attr, std::uint8_t c) {
    return static_cast<std::uint8_t>((attr & 0x70) | (c & 0x8F));
}

}  // namespace

void fill_rect(std::uint8_t col, std::uint8_t row, std::uint8_t width, std::uint8_t height, std::uint8_t ch) {
    ConsoleState& con = console();
    if (height > 0 && width > 0 && !is_control(ch) && drawn_at_once(con, col, row, width, height)) {
        for (int r = row; r < row + height; ++r) detail::fill_cells(cell(con, col, r), ch, width, con.attr);
        con.col = col + width;
        con.row = row + height - 1;
        con.shown = false;
        return;
    }
    for (int r = row; r < row + height; ++r) {
        goto_xy(col, r);
        put_chars(ch, width);
    }
}

namespace {

// The frame a character at a time, as the console writes them: where it
// reaches the last column or leaves the screen, or the cells are watched.
[[gnu::noinline]] void frame_by_cells(int col, int row, int inner_width, int inner_height, const std::uint8_t* line,
                                      std::uint8_t a, std::uint8_t b) {
    const std::uint8_t top_left = line[0], horizontal = line[1], top_right = line[2], vertical = line[3],
                       bottom_left = line[4], bottom_right = line[5];
    text_color(a);
    goto_xy(col, row);
    put_char(top_left);
    put_chars(horizontal, inner_width);
    text_color(b);
    put_char(top_right);
    text_color(a);
    for (int i = 1; i <= inner_height; ++i) put_char_at(col, row + i, vertical);
    goto_xy(col, row + inner_height + 1);
    put_char(bottom_left);
    text_color(b);
    put_chars(horizontal, inner_width);
    put_char(bottom_right);
    for (int i = 1; i <= inner_height; ++i) put_char_at(col + inner_width + 1, row + i, vertical);
}

}  // namespace

void draw_frame(std::uint8_t col, std::uint8_t row, std::uint8_t inner_width, std::uint8_t inner_height,
                std::uint8_t swap, std::uint8_t style, std::uint8_t color1, std::uint8_t color2) {
    // Single lines, then double: the corners, the sides.
    static constexpr std::uint8_t lines[2][6] = {{218, 196, 191, 179, 192, 217}, {201, 205, 187, 186, 200, 188}};
    const std::uint8_t* const line = lines[style == 1 ? 0 : 1];
    const std::uint8_t a = swap ? color1 : color2;
    const std::uint8_t b = swap ? color2 : color1;

    ConsoleState& con = console();
    if (!drawn_at_once(con, col, row, inner_width + 2, inner_height + 2)) {
        frame_by_cells(col, row, inner_width, inner_height, line, a, b);
        return;
    }
    // The same cells, colours and cursor as the drawing a character at a time.
    const std::uint8_t attr_a = with_color(con.attr, a), attr_b = with_color(con.attr, b);
    const int right = col + inner_width + 1, bottom = row + inner_height + 1;
    std::uint8_t* left_cell = cell(con, col, row);
    const std::ptrdiff_t across = 2 * (inner_width + 1);
    store_cell(left_cell, line[0], attr_a);
    detail::fill_cells(left_cell + 2, line[1], inner_width, attr_a);
    store_cell(left_cell + across, line[2], attr_b);
    for (int r = row + 1; r < bottom; ++r) {
        left_cell += 2 * screen_cols;
        store_cell(left_cell, line[3], attr_a);
        store_cell(left_cell + across, line[3], attr_b);
    }
    left_cell += 2 * screen_cols;
    store_cell(left_cell, line[4], attr_a);
    detail::fill_cells(left_cell + 2, line[1], inner_width, attr_b);
    store_cell(left_cell + across, line[5], attr_b);
    con.attr = attr_b;
    con.col = right + 1;
    con.row = inner_height > 0 ? bottom - 1 : bottom;
    con.shown = false;
}

void draw_box(std::uint8_t col, std::uint8_t row, std::uint8_t inner_width, std::uint8_t inner_height, BoxLook look) {
    if (look.cleared)
        fill_rect(col, row, static_cast<std::uint8_t>(inner_width + 2), static_cast<std::uint8_t>(inner_height + 2),
                  ' ');
    draw_frame(col, row, inner_width, inner_height, look.relief == Relief::raised, look.double_line ? 2 : 1, white,
               dark_grey);
}

}  // namespace kel
