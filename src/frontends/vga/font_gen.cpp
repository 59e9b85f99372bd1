// kelvoran-font-gen FONT.psf[.gz] OUTPUT.cpp
// Makes the VGA character set of code page 866 from a Linux console font:
// each of the 256 bytes is looked up, through the game's own code page
// table, in the font's Unicode table, and its 8x16 glyph written out as a
// C++ source file. A glyph the font lacks is drawn by drawn_glyph() and
// named on standard error.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "frontends/vga/vga_font.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The fonts come gzipped; gzip itself unpacks them (it is on every system
// that has console fonts).
Bytes unpacked(const std::string& path) {
    Bytes raw = read_file(path);
    if (raw.size() < 2 || raw[0] != 0x1F || raw[1] != 0x8B) return raw;
    const std::string cmd = "gzip -dc '" + path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run gzip");
    Bytes out;
    std::uint8_t buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.insert(out.end(), buf, buf + n);
    if (pclose(p) != 0) throw std::runtime_error("gzip could not unpack " + path);
    return out;
}

std::uint32_t le32(const Bytes& b, std::size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("font file cut short");
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

struct ConsoleFont {
    int glyphs = 0;
    int height = 0;
    std::size_t glyph_bytes = 0;
    std::size_t first_glyph = 0;
    std::map<char32_t, int> glyph_of;  // code point -> glyph index (the first one listed)
};

// PSF version 1 and 2, each with its Unicode table; only 8-pixel-wide
// fonts fit the VGA's character generator.
ConsoleFont parse_psf(const Bytes& b) {
    ConsoleFont f;
    std::size_t table = 0;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        const std::uint8_t mode = b[2];
        f.glyphs = mode & 1 ? 512 : 256;
        f.height = b[3];
        f.glyph_bytes = b[3];
        f.first_glyph = 4;
        if (!(mode & 2)) throw std::runtime_error("the font has no Unicode table");
        table = f.first_glyph + f.glyph_bytes * f.glyphs;
        int glyph = 0;
        bool in_sequence = false;
        for (std::size_t i = table; i + 1 < b.size() && glyph < f.glyphs; i += 2) {
            const char32_t u = b[i] | b[i + 1] << 8;
            if (u == 0xFFFF) {
                ++glyph;
                in_sequence = false;
            } else if (u == 0xFFFE) {
                in_sequence = true;  // a combining sequence: not a single character
            } else if (!in_sequence) {
                f.glyph_of.emplace(u, glyph);
            }
        }
    } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572) {
        f.first_glyph = le32(b, 8);
        const std::uint32_t flags = le32(b, 12);
        f.glyphs = static_cast<int>(le32(b, 16));
        f.glyph_bytes = le32(b, 20);
        f.height = static_cast<int>(le32(b, 24));
        if (le32(b, 28) != 8) throw std::runtime_error("the font is not 8 pixels wide");
        if (!(flags & 1)) throw std::runtime_error("the font has no Unicode table");
        table = f.first_glyph + f.glyph_bytes * f.glyphs;
        int glyph = 0;
        bool in_sequence = false;
        for (std::size_t i = table; i < b.size() && glyph < f.glyphs;) {
            if (b[i] == 0xFF) {
                ++glyph;
                in_sequence = false;
                ++i;
            } else if (b[i] == 0xFE) {
                in_sequence = true;
                ++i;
            } else {
                const long u = kel::decode_utf8(reinterpret_cast<const char*>(b.data()), b.size(), i);
                if (u >= 0 && !in_sequence) f.glyph_of.emplace(static_cast<char32_t>(u), glyph);
            }
        }
    } else {
        throw std::runtime_error("not a PSF console font");
    }
    if (table > b.size()) throw std::runtime_error("font file cut short");
    if (f.height != kel::vga::glyph_rows) throw std::runtime_error("the font is not 16 pixels high");
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvoran-font-gen FONT.psf[.gz] OUTPUT.cpp\n");
        return 2;
    }
    try {
        const std::string path = argv[1];
        const Bytes data = unpacked(path);
        const ConsoleFont f = parse_psf(data);
        std::string name = std::filesystem::path(path).filename().string();
        for (const char* ext : {".gz", ".psf"})
            if (name.size() > std::string(ext).size() && name.ends_with(ext))
                name.resize(name.size() - std::string(ext).size());

        std::string out = "// Generated by kelvoran-font-gen from the console font " + name +
                          "; do not edit.\n"
                          "#include \"frontends/vga/vga_font.h\"\n\nnamespace kel::vga {\n\n"
                          "const char font_name[] = \"" +
                          name + "\";\n\nconst std::array<Glyph, 256> font = {{\n";
        std::string drawn = "const std::array<bool, 256> font_glyph_drawn = {{";
        for (int code = 0; code < 256; ++code) {
            const char32_t u = kel::cp866_glyphs[code];
            auto it = f.glyph_of.find(u);
            kel::vga::Glyph g{};
            const bool missing = it == f.glyph_of.end();
            if (missing) {
                g = kel::vga::drawn_glyph(static_cast<std::uint8_t>(code));
                std::fprintf(stderr, "kelvoran-font-gen: %s has no glyph for %02Xh (U+%04X); drawn by the game\n",
                             name.c_str(), code, static_cast<unsigned>(u));
            } else {
                const std::size_t at = f.first_glyph + f.glyph_bytes * static_cast<std::size_t>(it->second);
                for (int row = 0; row < kel::vga::glyph_rows; ++row) g[row] = data[at + row];
            }
            char line[160];
            int n = std::snprintf(line, sizeof line, "    {{");
            for (int row = 0; row < kel::vga::glyph_rows; ++row)
                n += std::snprintf(line + n, sizeof line - n, "0x%02X%s", g[row],
                                   row + 1 < kel::vga::glyph_rows ? ", " : "");
            std::snprintf(line + n, sizeof line - n, "}},  // %02Xh U+%04X\n", code, static_cast<unsigned>(u));
            out += line;
            drawn += code % 32 == 0 ? "\n    " : " ";
            drawn += missing ? "true," : "false,";
        }
        out += "}};\n\n" + drawn + "\n}};\n\n}  // namespace kel::vga\n";

        const std::string tmp = std::string(argv[2]) + ".tmp";
        {
            std::ofstream o(tmp, std::ios::binary);
            o << out;
            if (!o) throw std::runtime_error("cannot write " + tmp);
        }
        std::filesystem::rename(tmp, argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvoran-font-gen: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
