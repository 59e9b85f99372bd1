// The VGA text screen in pixels: the character set made from the console
// font, the ninth column, the colours, blinking, the cursor and the
// redrawing of changed cells only.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <tuple>

#include "frontends/vga/vga_font.h"
#include "frontends/vga/vga_renderer.h"

namespace kel::vga {
namespace {

const Cursor no_cursor{1, 1, false};

TextPage blank_page() {
    TextPage p;
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col) p.set(col, row, ' ', 0x07);
    return p;
}

// Pixel x, y of cell col, row (from 1).
std::uint32_t cell_pixel(const Renderer& r, int col, int row, int x, int y) {
    // Cells count from 1 and pixels from 0, hence the two subtractions: x = 3 in cell 15,1 is
    // picture column 14 * 9 + 3 = 129.
    return r.pixel((col - 1) * cell_width + x, (row - 1) * cell_height + y);
}

// The 16 rows of 9 pixels of a cell: 1 where the pixel has colour fg.
std::array<unsigned, 16> cell_bits(const Renderer& r, int col, int row, std::uint32_t fg) {
    // The leftmost pixel goes to bit 8 and the ninth column to bit 0, so bits >> 1 can be compared
    // with a font row: 0xFE with the ninth column unlit comes back as 0x1FC. fg has to differ from
    // the cell's background, or the background's pixels would be counted too.
    std::array<unsigned, 16> bits{};
    for (int y = 0; y < cell_height; ++y)
        for (int x = 0; x < cell_width; ++x)
            if (cell_pixel(r, col, row, x, y) == fg) bits[y] |= 0x100u >> x;
    return bits;
}

TEST(VgaFont, KnownGlyphsComeThroughTheCodePage) {
    struct Case {
        std::uint8_t code;
        Glyph rows;
    };
    const Case cases[] = {
        {'A', {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
        // Cyrillic capital А at 80h looks like the Latin one.
        {0x80, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
        {0xB0, {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}},
        {0xC4, {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xDC, {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x00, {}},
        {' ', {}},
    };
    for (const auto& c : cases) EXPECT_EQ(font[c.code], c.rows) << "code " << int(c.code);
    // Every printable code has a glyph of its own: no two letters alike
    // except the Latin and Cyrillic twins.
    EXPECT_NE(font[0x81], font[0x80]);  // Б
    EXPECT_NE(font[0xE0], font[0xA0]);  // р, а
}

TEST(VgaFont, OnlyThePointersAreDrawnByTheGameAndTheyMirrorEachOther) {
    int drawn = 0;
    for (int code = 0; code < 256; ++code) drawn += font_glyph_drawn[code];
    EXPECT_EQ(drawn, 2);
    ASSERT_TRUE(font_glyph_drawn[0x10]);
    ASSERT_TRUE(font_glyph_drawn[0x11]);
    const Glyph& right = font[0x10];
    const Glyph& left = font[0x11];
    EXPECT_EQ(right[6], 0xFE);  // the point's row, widest
    EXPECT_EQ(right[0], 0);
    for (int row = 12; row < 16; ++row) EXPECT_EQ(right[row], 0) << row;
    // Pairs rows 1 to 5 with rows 11 to 7. The strict growth in lit pixels down to row 6 makes the
    // shape a triangle and not a bar.
    for (int row = 1; row < 6; ++row) {
        EXPECT_EQ(right[row], right[12 - row]) << row;  // symmetric about row 6
        EXPECT_LT(__builtin_popcount(right[row]), __builtin_popcount(right[row + 1]));
    }
    for (int row = 0; row < 16; ++row) {
        unsigned mirrored = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (right[row] & (1u << bit)) mirrored |= 0x80u >> bit;
        // The mirror image is moved one pixel left, which leaves the left pointer's eighth column
        // empty: 0x80 reversed is 0x01 and shifted 0x02, while 0xFE becomes 0x7F and then 0xFE
        // again. The mask drops a bit pushed out of the byte.
        EXPECT_EQ(left[row], (mirrored << 1) & 0xFF) << row;
        EXPECT_TRUE(right[row] == 0 || right[row] & 0x80) << "► starts at the left edge, row " << row;
    }
    // A code no font had: the outlined box.
    const Glyph box = drawn_glyph(0x41);
    // Row 2 is a closed edge and row 7 only the two sides, so the box is hollow. drawn_glyph() is
    // asked directly because font[0x41] holds the real letter A.
    EXPECT_EQ(box[2], 0x7E);
    EXPECT_EQ(box[7], 0x42);
}

TEST(VgaRenderer, TheNinthColumnRepeatsTheEighthOnlyForLineDrawing) {
    struct Case {
        std::uint8_t code;
        bool repeats;
    };
    // BFh and E0h lie just outside the repeating codes, C0h and DFh are the first and last inside.
    // B0h is a telling case: its rows of 0x11 have the eighth pixel lit, so a wrong repeat would
    // show, while 'A' has no lit eighth pixel in any row.
    const Case cases[] = {{0xC0, true},  {0xC4, true},  {0xCD, true},  {0xDB, true}, {0xDF, true}, {0xBF, false},
                          {0xB0, false}, {0xB3, false}, {0xE0, false}, {'A', false}, {0x10, false}};
    TextPage page = blank_page();
    for (std::size_t i = 0; i < std::size(cases); ++i) page.set(1 + static_cast<int>(i), 3, cases[i].code, 0x1E);
    Renderer r;
    r.render(page, no_cursor, 0);
    const std::uint32_t yellow = 0xFFFF55, blue = 0x0000AA;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const int col = 1 + static_cast<int>(i);
        const auto bits = cell_bits(r, col, 3, yellow);
        for (int y = 0; y < cell_height; ++y) {
            EXPECT_EQ(bits[y] >> 1, font[c.code][y]) << "code " << int(c.code) << " row " << y;
            const bool eighth = font[c.code][y] & 1;
            EXPECT_EQ(cell_pixel(r, col, 3, 8, y), c.repeats && eighth ? yellow : blue)
                << "code " << int(c.code) << " row " << y;
        }
    }
}

TEST(VgaRenderer, ColoursAreTheVgaPaletteAndBit7BlinksInsteadOfBrightening) {
    const std::uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    TextPage page = blank_page();
    // The upper half block: foreground above, background below.
    for (int fg = 0; fg < 16; ++fg)
        for (int bg = 0; bg < 16; ++bg) page.set(1 + fg, 1 + bg, 0xDF, static_cast<std::uint8_t>(bg << 4 | fg));
    Renderer r;
    // Frame 0 is in the visible half of the blink, so the cells with bit 7 set still show their
    // foreground and can be checked like the rest.
    r.render(page, no_cursor, 0);
    for (int fg = 0; fg < 16; ++fg) {
        EXPECT_EQ(colour(fg), vga[fg]);
        for (int bg = 0; bg < 16; ++bg) {
            // Block DFh lights rows 0 to 6, so row 2 reads the foreground and row 12 the
            // background. Background 12 with foreground 14 is attribute 0xCE, and its background
            // comes out as 12 & 7 = 4, the plain red.
            EXPECT_EQ(cell_pixel(r, 1 + fg, 1 + bg, 3, 2), vga[fg]) << fg << " on " << bg;
            EXPECT_EQ(cell_pixel(r, 1 + fg, 1 + bg, 3, 12), vga[bg & 7]) << fg << " on " << bg;
        }
    }
    // Alpha is opaque in the bytes handed to a window or a canvas.
    const std::uint8_t* px = r.rgba() + (2 * image_width + 9 * 14 + 3) * 4;  // cell 15,1 (yellow), row 2
    EXPECT_EQ(px[0], 0xFF);
    EXPECT_EQ(px[1], 0xFF);
    EXPECT_EQ(px[2], 0x55);
    EXPECT_EQ(px[3], 0xFF);
}

TEST(VgaRenderer, BlinkingCharactersShowSixteenFramesAndHideSixteen) {
    TextPage page = blank_page();
    page.set(10, 5, 'A', 0xCE);  // blinking yellow on red
    page.set(11, 5, 'A', 0x4E);  // the same, steady
    struct Case {
        std::uint64_t frame;
        bool shown;
    };
    // A blinking character shows while frame / 16 is even: 70 / 16 is 4 and shows, 48 / 16 is 3
    // and hides. The last case has the odd quotient 100001 and tries the rule on a large frame
    // number.
    const Case cases[] = {{0, true},  {15, true},  {16, false}, {31, false},
                          {32, true}, {48, false}, {70, true},  {16 * 100001, false}};
    const std::uint32_t yellow = 0xFFFF55;
    for (const auto& c : cases) {
        Renderer r;
        r.render(page, no_cursor, c.frame);
        const auto blinking = cell_bits(r, 10, 5, yellow);
        const auto steady = cell_bits(r, 11, 5, yellow);
        EXPECT_EQ(blinking == steady, c.shown) << "frame " << c.frame;
        // The steady cell must really hold the letter, or two blank cells would pass the
        // comparison above.
        EXPECT_EQ(steady[7], 0xFEu << 1) << "frame " << c.frame;
        if (!c.shown) {
            for (int y = 0; y < cell_height; ++y) EXPECT_EQ(blinking[y], 0u) << "frame " << c.frame;
        }
    }
    // 16 frames at 70 Hz is 0.229 s.
    EXPECT_EQ(frame_at(228571), 15u);
    EXPECT_EQ(frame_at(228572), 16u);
    // Frame 16 begins at 16,000,000 / 70 = 228,571.4 microseconds, so micros_of_frame() has to
    // round up to 228,572. Rounded down, it would name a moment that still belongs to frame 15.
    EXPECT_EQ(frame_at(micros_of_frame(16)), 16u);
    EXPECT_EQ(frame_at(micros_of_frame(16) - 1), 15u);
}

TEST(VgaRenderer, TheCursorUnderlinesItsCellInTheForegroundAndBlinks) {
    TextPage page = blank_page();
    page.set(40, 12, 'A', 0x1A);  // light green on blue
    struct Case {
        Cursor cursor;
        std::uint64_t frame;
        bool drawn;
    };
    // The cursor shows for 8 frames and hides for 8, half the period of a blinking character, so 7
    // is the last shown frame and 8 the first hidden one. A cursor switched off or placed outside
    // the 80 by 25 cells must leave this cell untouched.
    const Case cases[] = {
        {{40, 12, true}, 0, true},   {{40, 12, true}, 7, true},  {{40, 12, true}, 8, false}, {{40, 12, true}, 16, true},
        {{40, 12, false}, 0, false}, {{81, 12, true}, 0, false}, {{40, 26, true}, 0, false}, {{0, 0, true}, 0, false},
    };
    const std::uint32_t green = 0x55FF55;
    for (const auto& c : cases) {
        Renderer r;
        r.render(page, c.cursor, c.frame);
        const auto bits = cell_bits(r, 40, 12, green);
        for (int y = 0; y < 14; ++y) EXPECT_EQ(bits[y] >> 1, font['A'][y]) << "row " << y;
        // The letter has no pixels in rows 14 and 15, so anything lit there is the cursor; 0x1FF
        // is all nine columns.
        for (int y = 14; y < 16; ++y) EXPECT_EQ(bits[y], c.drawn ? 0x1FFu : 0u) << "frame " << c.frame << " row " << y;
        // Nowhere else.
        EXPECT_EQ(cell_pixel(r, 41, 12, 0, 15), 0x000000u);
        EXPECT_EQ(cell_pixel(r, 40, 13, 0, 15), 0x000000u);
    }
    // The cursor takes the colour of the cell it is in.
    Renderer r;
    r.render(page, {39, 12, true}, 0);
    EXPECT_EQ(cell_pixel(r, 39, 12, 4, 15), 0xAAAAAAu);
}

TEST(VgaRenderer, OnlyChangedCellsAreRedrawn) {
    TextPage page = blank_page();
    page.set(5, 5, 'x', 0x8F);  // blinking
    Renderer r;
    Rect all = r.render(page, no_cursor, 0);
    EXPECT_EQ(r.cells_drawn(), screen_cols * screen_rows);
    EXPECT_EQ(all.x, 0);
    EXPECT_EQ(all.y, 0);
    EXPECT_EQ(all.width, image_width);
    EXPECT_EQ(all.height, image_height);

    // The steps share one page and one renderer, and each count is measured against the picture
    // the step before left behind. Moving or removing a step therefore changes what later ones
    // should expect.
    struct Step {
        const char* what;
        void (*change)(TextPage&);
        Cursor cursor;
        std::uint64_t frame;
        int cells;
        Rect rect;
    };
    // Rectangles are in pixels and bound the redrawn cells, untouched ones between them included:
    // the cursor going from column 10 to 12 redraws two cells but spans 81 to 108, three cells
    // wide. Frame 16 hides the blinking x at 5,5, and frames 17 to 31 stay in that half, so later
    // steps count only their own changes. Frame 24 begins a hidden half of the cursor.
    const Step steps[] = {
        {"nothing", [](TextPage&) {}, no_cursor, 1, 0, {}},
        {"one character", [](TextPage& p) { p.set(3, 2, 'q', 0x07); }, no_cursor, 2, 1, {18, 16, 9, 16}},
        {"one attribute", [](TextPage& p) { p.set(3, 2, 'q', 0x70); }, no_cursor, 3, 1, {18, 16, 9, 16}},
        {"two far apart",
         [](TextPage& p) {
             p.set(1, 1, 'a', 7);
             p.set(80, 25, 'b', 7);
         },
         no_cursor,
         4,
         2,
         {0, 0, image_width, image_height}},
        {"the blink flips", [](TextPage&) {}, no_cursor, 16, 1, {36, 64, 9, 16}},
        {"the cursor appears", [](TextPage&) {}, {10, 20, true}, 17, 1, {81, 304, 9, 16}},
        {"the cursor moves", [](TextPage&) {}, {12, 20, true}, 18, 2, {81, 304, 27, 16}},
        {"the cursor blinks off", [](TextPage&) {}, {12, 20, true}, 24, 1, {99, 304, 9, 16}},
        {"the cursor stays off", [](TextPage&) {}, {12, 20, true}, 25, 0, {}},
        {"a write under the hidden cursor",
         [](TextPage& p) { p.set(12, 20, 'z', 7); },
         {12, 20, false},
         31,
         1,
         {99, 304, 9, 16}},
    };
    for (const auto& s : steps) {
        s.change(page);
        const Rect got = r.render(page, s.cursor, s.frame);
        EXPECT_EQ(r.cells_drawn(), s.cells) << s.what;
        EXPECT_EQ(got.empty(), s.rect.empty()) << s.what;
        if (!s.rect.empty()) {
            EXPECT_EQ(got.x, s.rect.x) << s.what;
            EXPECT_EQ(got.y, s.rect.y) << s.what;
            EXPECT_EQ(got.width, s.rect.width) << s.what;
            EXPECT_EQ(got.height, s.rect.height) << s.what;
        }
        // The runs hold exactly the cells drawn, inside the rectangle.
        int run_cells = 0;
        // Each run is one cell high, so its width / 9 is its number of cells. The sum would be
        // wrong if a run took in an unchanged cell or a redrawn cell had no run.
        for (const Rect& run : r.changed_runs()) {
            EXPECT_EQ(run.height, cell_height) << s.what;
            EXPECT_TRUE(run.x >= got.x && run.y >= got.y && run.x + run.width <= got.x + got.width &&
                        run.y + run.height <= got.y + got.height)
                << s.what;
            run_cells += run.width / cell_width;
        }
        EXPECT_EQ(run_cells, s.cells) << s.what;
        // What was drawn bit by bit is what a fresh picture of the same shows.
        Renderer fresh;
        fresh.render(page, s.cursor, s.frame);
        bool same = true;
        for (int y = 0; y < image_height && same; ++y)
            for (int x = 0; x < image_width && same; ++x) same = r.pixel(x, y) == fresh.pixel(x, y);
        EXPECT_TRUE(same) << s.what;
    }
    // Page, frame and hidden cursor are the same as in the last step, so without invalidate() this
    // render would redraw nothing.
    r.invalidate();
    r.render(page, no_cursor, 31);
    EXPECT_EQ(r.cells_drawn(), screen_cols * screen_rows);
}

TEST(VgaRenderer, ChangedCellsAreReportedAsRunsInTheirRows) {
    TextPage page = blank_page();
    Renderer r;
    r.render(page, no_cursor, 0);
    ASSERT_EQ(r.changed_runs().size(), static_cast<std::size_t>(screen_rows));  // the first picture: every row
    EXPECT_EQ(r.changed_runs()[24].y, 24 * cell_height);
    EXPECT_EQ(r.changed_runs()[24].width, image_width);
    // Neighbours join; a gap, and the end of a row, part them.
    for (int col : {3, 4, 5, 7, 80}) page.set(col, 2, 'x', 7);
    page.set(1, 3, 'y', 7);
    r.render(page, no_cursor, 1);
    // Columns 3 to 5 make one run of 3 * 9 = 27 pixels. Cells 80,2 and 1,3 follow each other in
    // reading order but stay separate, so that a run is a plain rectangle.
    const Rect want[] = {{18, 16, 27, 16}, {54, 16, 9, 16}, {711, 16, 9, 16}, {0, 32, 9, 16}};
    ASSERT_EQ(r.changed_runs().size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const Rect& got = r.changed_runs()[i];
        EXPECT_EQ(std::tie(got.x, got.y, got.width, got.height),
                  std::tie(want[i].x, want[i].y, want[i].width, want[i].height))
            << "run " << i;
    }
    r.render(page, no_cursor, 2);
    EXPECT_TRUE(r.changed_runs().empty());
}

TEST(VgaRenderer, TellsWhenThePictureWillChangeByItself) {
    TextPage page = blank_page();
    // Zero means that nothing will change until the page or the cursor does: no character blinks
    // and the cursor is off.
    EXPECT_EQ(Renderer::frames_until_change(page, no_cursor, 5), 0u);
    EXPECT_EQ(Renderer::frames_until_change(page, {1, 1, false}, 5), 0u);
    // Otherwise the result is the distance to the next flip: from frame 5 the cursor flips at 8,
    // and from frame 8 at 16.
    EXPECT_EQ(Renderer::frames_until_change(page, {1, 1, true}, 5), 3u);
    EXPECT_EQ(Renderer::frames_until_change(page, {1, 1, true}, 8), 8u);
    page.set(80, 25, 'x', 0x87);
    EXPECT_EQ(Renderer::frames_until_change(page, no_cursor, 5), 11u);
    EXPECT_EQ(Renderer::frames_until_change(page, no_cursor, 16), 16u);
    // When both blink the nearer flip counts: the cursor's at frame 8 comes before the character's
    // at 16.
    EXPECT_EQ(Renderer::frames_until_change(page, {1, 1, true}, 5), 3u);
}

}  // namespace
}  // namespace kel::vga
