// kelvoran-render: one of the game's pictures drawn as the game draws it
// and as the VGA shows it, into a PNG, for whoever draws or checks the
// pictures:
//   kelvoran-render [--fg N] [--bg N] [--scale N] [--mark COL,ROW,LEN]...
//                   [--crop COL,ROW,COLS,ROWS] [--square N] PICTURE OUT.png
// A text picture (.asc) is drawn in the colours given (light grey on black
// by default), an ANSI picture (.ans) in its own. --mark paints the cells
// the game will write over on a red ground, to see what is left free for
// its texts; it may be given often. --crop keeps only those cells; --square
// draws them at the largest whole scale that fits an N x N picture, in its
// middle, on the ground of the cell at the crop's top left (the browser
// app's icons). Exit status 0, or 1 with a message.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/program.h"
#include "console/colors.h"
#include "console/console.h"
#include "frontends/scripted/scripted_backend.h"
#include "frontends/vga/vga_renderer.h"
#include "screens/screens.h"

namespace {

struct Mark {
    int col, row, length;
};

int usage() {
    std::fputs(
        "usage: kelvoran-render [--fg N] [--bg N] [--scale N] [--mark COL,ROW,LEN]...\n"
        "                       [--crop COL,ROW,COLS,ROWS] [--square N] PICTURE OUT.png\n",
        stderr);
    return 1;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& png, const char* kind, const std::vector<std::uint8_t>& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t from = png.size();
    png.insert(png.end(), kind, kind + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, crc32(png.data() + from, png.size() - from));
}

// An RGB PNG, its pixel rows kept in stored (uncompressed) deflate blocks:
// the tool needs no compression library.
std::vector<std::uint8_t> png_of(int width, int height, const std::vector<std::uint8_t>& rgb) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), rgb.begin() + y * width * 3, rgb.begin() + (y + 1) * width * 3);
    }
    std::vector<std::uint8_t> z{0x78, 0x01};
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    int fg = kel::light_grey, bg = kel::black, scale = 1, square = 0;
    int crop_col = 1, crop_row = 1, crop_cols = kel::screen_cols, crop_rows = kel::screen_rows;
    std::vector<Mark> marks;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--fg" || a == "--bg" || a == "--scale" || a == "--mark" || a == "--crop" || a == "--square") &&
            i + 1 < argc) {
            const char* v = argv[++i];
            if (a == "--fg") fg = std::atoi(v) & 15;
            if (a == "--bg") bg = std::atoi(v) & 7;
            if (a == "--scale") scale = std::atoi(v);
            if (a == "--square") square = std::atoi(v);
            if (a == "--crop" && std::sscanf(v, "%d,%d,%d,%d", &crop_col, &crop_row, &crop_cols, &crop_rows) != 4)
                return usage();
            if (a == "--mark") {
                Mark m{};
                if (std::sscanf(v, "%d,%d,%d", &m.col, &m.row, &m.length) != 3) return usage();
                marks.push_back(m);
            }
        } else if (!a.starts_with("--")) {
            files.push_back(a);
        } else {
            return usage();
        }
    }
    if (files.size() != 2 || scale < 1 || scale > 8 || square < 0 || square > 4096 || crop_col < 1 || crop_row < 1 ||
        crop_cols < 1 || crop_rows < 1 || crop_col + crop_cols - 1 > kel::screen_cols ||
        crop_row + crop_rows - 1 > kel::screen_rows)
        return usage();
    const int crop_width = crop_cols * kel::vga::cell_width, crop_height = crop_rows * kel::vga::cell_height;
    if (square) {
        scale = std::min(square / crop_width, square / crop_height);
        if (scale < 1) {
            std::fputs("kelvoran-render: the cropped cells do not fit the square\n", stderr);
            return 1;
        }
    }

    // The game finds its files in its folder: the picture's.
    const std::filesystem::path picture = std::filesystem::absolute(files[0]);
    const kel::DataFolderInUse folder(picture.parent_path().string());
    const std::string name = picture.filename().string();
    kel::ScriptedBackend backend;
    kel::attach_console(&backend);
    kel::text_color(fg);
    kel::text_background(bg);
    try {
        if (picture.extension() == ".ans")
            kel::show_ansi_screen(name);
        else
            kel::show_text_screen(name);
    } catch (const kel::ProgramEnd& end) {
        std::fprintf(stderr, "kelvoran-render: %s cannot be drawn (%s)\n", files[0].c_str(),
                     end.report.empty() ? ("exit " + std::to_string(end.code)).c_str() : end.report.c_str());
        return 1;
    }

    kel::TextPage page = kel::console().page;
    for (const Mark& m : marks)
        for (int c = m.col; c < m.col + m.length; ++c)
            if (c >= 1 && c <= kel::screen_cols && m.row >= 1 && m.row <= kel::screen_rows)
                page.set(c, m.row, page.ch(c, m.row), static_cast<std::uint8_t>((page.attr(c, m.row) & 0x0F) | 0x40));
    kel::vga::Renderer vga;
    vga.render(page, kel::Cursor{1, 1, false}, 0);

    // The drawn cells, and where they stand in the picture.
    const int left = (crop_col - 1) * kel::vga::cell_width, top = (crop_row - 1) * kel::vga::cell_height;
    const int w = square ? square : crop_width * scale, h = square ? square : crop_height * scale;
    const int off_x = (w - crop_width * scale) / 2, off_y = (h - crop_height * scale) / 2;
    const std::uint32_t ground = kel::vga::colour(page.attr(crop_col, crop_row) >> 4 & 7);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside =
                x >= off_x && x < off_x + crop_width * scale && y >= off_y && y < off_y + crop_height * scale;
            const std::uint32_t p = inside ? vga.pixel(left + (x - off_x) / scale, top + (y - off_y) / scale) : ground;
            std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            out[0] = static_cast<std::uint8_t>(p >> 16);
            out[1] = static_cast<std::uint8_t>(p >> 8);
            out[2] = static_cast<std::uint8_t>(p);
        }
    const std::vector<std::uint8_t> png = png_of(w, h, rgb);
    std::ofstream out(files[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
        std::fprintf(stderr, "kelvoran-render: cannot write %s\n", files[1].c_str());
        return 1;
    }
    return 0;
}
