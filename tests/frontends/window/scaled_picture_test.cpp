// The VGA picture placed and scaled into a window's pixels: where it lies
// in windows of any size, the scale that fits a display, the rows of the
// 4:3 stretch, and drawing only the changed cells giving the same pixels
// as drawing everything, every changed pixel inside the rectangles sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/vga/vga_renderer.h"
#include "frontends/window/scaled_picture.h"

namespace kel::window {
namespace {

// The words start as 0x12345678, which is not an opaque VGA colour, so pixels left unwritten stand
// out in a comparison. pixels points into words, and in a copied Buffer it still points into the
// original's, so a copy is for reading through at() only.
struct Buffer {
    std::vector<std::uint32_t> words;
    Pixels pixels;
    Buffer(int width, int height) : words(static_cast<std::size_t>(width) * height, 0x12345678u) {
        pixels = {reinterpret_cast<std::uint8_t*>(words.data()), width * 4, width, height};
    }
    std::uint32_t at(int x, int y) const { return words[static_cast<std::size_t>(y) * pixels.width + x]; }
};

// Neighbouring cells differ in letter and attribute, so a cell drawn in the wrong place shows up.
// The attribute is cut to 8 bits: cell 80,25 gives 585, stored as 73.
TextPage sample_page() {
    TextPage p;
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col)
            p.set(col, row, static_cast<std::uint8_t>('A' + (col + row) % 26),
                  static_cast<std::uint8_t>(col * 7 + row));
    return p;
}

// clear() has to come first: it is not told where the picture lies, so after draw_part() it would
// wipe the picture along with the borders. The Buffer is const, yet its words change through the
// pointer in pixels.
void draw_whole(const vga::Renderer& r, const Placement& at, const Buffer& b) {
    clear(b.pixels);
    draw_part(r.rgba(), {0, 0, vga::image_width, vga::image_height}, at, b.pixels);
}

TEST(ScaledPicture, LiesCentredAtTheLargestWholeScale) {
    struct Case {
        int width, height;
        bool stretch;
        Placement want;
    };
    // Half the spare room goes to each side, rounded down: 1500 - 1440 gives 30, and 2159 - 1440 =
    // 719 gives 359. A window smaller than the picture keeps scale 1 and gets negative offsets.
    // Stretched, each scale step needs 540 rows, so 1440x1000 stays at scale 1.
    const Case cases[] = {
        {1440, 800, false, {2, 0, 0, 1440, 800}},      {1500, 950, false, {2, 30, 75, 1440, 800}},
        {2159, 1199, false, {2, 359, 199, 1440, 800}}, {2160, 1200, false, {3, 0, 0, 2160, 1200}},
        {360, 200, false, {1, -180, -100, 720, 400}},  // the smallest window: the picture's middle
        {720, 540, true, {1, 0, 0, 720, 540}},         {1440, 1000, true, {1, 360, 230, 720, 540}},
        {1600, 1080, true, {2, 80, 0, 1440, 1080}},
    };
    for (const auto& c : cases) {
        const Placement p = place_picture(c.width, c.height, c.stretch);
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + (c.stretch ? " 4:3" : "");
        EXPECT_EQ(p.scale, c.want.scale) << what;
        EXPECT_EQ(p.left, c.want.left) << what;
        EXPECT_EQ(p.top, c.want.top) << what;
        EXPECT_EQ(p.width, c.want.width) << what;
        EXPECT_EQ(p.height, c.want.height) << what;
    }
}

TEST(ScaledPicture, TheScaleFallsBackToWhatTheDisplayShows) {
    struct Case {
        int wanted, width, height;
        bool stretch;
        int scale;
    };
    // The result is the smallest of the wanted scale, width / 720 and height / 400 (540 when
    // stretched), but at least 1. For 16 wanted in 3840x2160 at 4:3 that is the smaller of 5 and
    // 4; a wish for 0 still gives 1.
    const Case cases[] = {
        {2, 1600, 1000, false, 2}, {16, 1600, 1000, false, 2}, {16, 1600, 1000, true, 1},
        {3, 3840, 2160, false, 3}, {16, 3840, 2160, true, 4},  {5, 2880, 1600, false, 4},
        {1, 640, 480, false, 1},   {2, 100, 100, false, 1},    {0, 1600, 1000, false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scale_that_fits(c.wanted, c.width, c.height, c.stretch), c.scale)
            << c.wanted << " in " << c.width << "x" << c.height << (c.stretch ? " 4:3" : "");
}

TEST(ScaledPicture, EachPictureRowGetsTheWindowRowsUnderWhichItLies) {
    for (int height : {400, 800, 540, 1080, 1620, 2160}) {
        EXPECT_EQ(first_window_row(0, height), 0) << height;
        EXPECT_EQ(first_window_row(vga::image_height, height), height) << height;
        for (int y = 0; y < vga::image_height; ++y) {
            // A picture row owns the window rows from its own first up to the next one's first, so
            // there are no gaps or overlaps. At height 540, row 1 owns window rows 1 and 2: 3 *
            // 400 / 1080 and 5 * 400 / 1080 both give 1.
            const int from = first_window_row(y, height), to = first_window_row(y + 1, height);
            ASSERT_GE(to - from, height / vga::image_height) << height << " row " << y;
            ASSERT_LE(to - from, (height + vga::image_height - 1) / vga::image_height) << height << " row " << y;
            // Each of its window rows has its centre over the picture row.
            for (int d = from; d < to; ++d) ASSERT_EQ((2 * d + 1) * vga::image_height / (2 * height), y) << height;
        }
    }
    EXPECT_EQ(first_window_row(7, 800), 14);  // unstretched, whole rows
}

TEST(ScaledPicture, PixelsAreTheVgaColoursScaledWhole) {
    TextPage page = sample_page();
    page.set(1, 1, 0xDB, 0x1E);  // a full block, yellow on blue
    page.set(2, 1, ' ', 0x1E);
    vga::Renderer r;
    r.render(page, {1, 1, false}, 0);
    Buffer b(1500, 950);
    const Placement at = place_picture(1500, 950, false);
    draw_whole(r, at, b);
    EXPECT_EQ(b.at(0, 0), 0xFF000000u);  // the black border
    EXPECT_EQ(b.at(29, 75), 0xFF000000u);
    EXPECT_EQ(b.at(30, 75), 0xFFFFFF55u);  // the block's top left, 2x2 pixels of it
    EXPECT_EQ(b.at(31, 76), 0xFFFFFF55u);
    EXPECT_EQ(b.at(30 + 17, 75), 0xFFFFFF55u);  // its ninth column: a line-drawing code
    EXPECT_EQ(b.at(30 + 18, 75), 0xFF0000AAu);  // the blank cell's blue
    // At scale 2, offset 1439,799 is picture pixel 719,399, the last one. pixel() returns the
    // colour without alpha, so the opaque byte is added here.
    EXPECT_EQ(b.at(30 + 1439, 75 + 799), r.pixel(719, 399) | 0xFF000000u);
    EXPECT_EQ(b.at(30 + 1440, 75 + 799), 0xFF000000u);
}

TEST(ScaledPicture, ChangedCellsAloneGiveTheWholePictureAndLieInsideWhatIsSent) {
    struct Case {
        int width, height;
        bool stretch;
    };
    const Case cases[] = {{1440, 800, false}, {1500, 950, false}, {720, 540, true}, {1000, 1700, true},
                          {1600, 1080, true}, {360, 200, false},  {500, 300, true}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + (c.stretch ? " 4:3" : "");
        TextPage page = sample_page();
        vga::Renderer r;
        r.render(page, {1, 1, false}, 0);
        const Placement at = place_picture(c.width, c.height, c.stretch);
        Buffer shown(c.width, c.height);
        draw_whole(r, at, shown);
        const Buffer before = shown;
        // Cells at the corners, the edges and the middle, runs and single
        // cells, and the cursor.
        for (auto [col, row] : {std::pair{1, 1}, {80, 1}, {1, 25}, {80, 25}, {40, 13}, {41, 13}, {42, 13}, {7, 2}})
            page.set(col, row, '#', 0x4E);
        r.render(page, {20, 5, true}, 0);
        std::vector<vga::Rect> sent;
        for (const vga::Rect& run : r.changed_runs()) {
            const vga::Rect s = draw_part(r.rgba(), run, at, shown.pixels);
            // A run wholly outside the window comes back empty: at 360x200 the picture starts at
            // -180, so cell 1,1 is out of view and nothing is sent for it.
            if (!s.empty()) sent.push_back(s);
        }
        Buffer fresh(c.width, c.height);
        draw_whole(r, at, fresh);
        int differing = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                ASSERT_EQ(shown.at(x, y), fresh.at(x, y)) << what << " at " << x << "," << y;
                // The check goes one way only: each changed pixel must have been sent, but a sent
                // rectangle may also hold pixels that kept their colour.
                if (shown.at(x, y) == before.at(x, y)) continue;
                ++differing;
                bool inside = false;
                for (const vga::Rect& s : sent)
                    inside = inside || (x >= s.x && x < s.x + s.width && y >= s.y && y < s.y + s.height);
                ASSERT_TRUE(inside) << what << ": " << x << "," << y << " changed but was not sent";
            }
        // Without a changed pixel in view the check above would pass without testing anything.
        // Cells 40 to 42 of row 13 lie near the middle and stay visible even in the windows
        // smaller than the picture.
        EXPECT_GT(differing, 0) << what;
        for (const vga::Rect& s : sent)
            EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.x + s.width <= c.width && s.y + s.height <= c.height) << what;
    }
}

}  // namespace
}  // namespace kel::window
