#include "console/colors.h"
#include "console/console.h"
#include "console/toolkit.h"

namespace kel {

void set_colors(std::uint8_t fg, std::uint8_t bg) {
    text_color(fg);
    text_background(bg);
}

void fill_rect(std::uint8_t col, std::uint8_t row, std::uint8_t width, std::uint8_t height, std::uint8_t ch) {
    for (int r = row; r < row + height; ++r) {
        goto_xy(col, r);
        put_chars(ch, width);
    }
}

void draw_frame(std::uint8_t col, std::uint8_t row, std::uint8_t inner_width, std::uint8_t inner_height,
                std::uint8_t swap, std::uint8_t style, std::uint8_t color1, std::uint8_t color2) {
    const bool single = style == 1;
    const std::uint8_t top_left = single ? 218 : 201, horizontal = single ? 196 : 205, top_right = single ? 191 : 187,
                       vertical = single ? 179 : 186, bottom_left = single ? 192 : 200,
                       bottom_right = single ? 217 : 188;
    const std::uint8_t a = swap ? color1 : color2;
    const std::uint8_t b = swap ? color2 : color1;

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

void draw_box(std::uint8_t col, std::uint8_t row, std::uint8_t inner_width, std::uint8_t inner_height, BoxLook look) {
    if (look.cleared)
        fill_rect(col, row, static_cast<std::uint8_t>(inner_width + 2), static_cast<std::uint8_t>(inner_height + 2),
                  ' ');
    draw_frame(col, row, inner_width, inner_height, look.relief == Relief::raised, look.double_line ? 2 : 1, white,
               dark_grey);
}

}  // namespace kel
