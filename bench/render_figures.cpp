// The VGA screen in pixels: what drawing a whole page costs (the first
// frame, a window re-created) and what one changed cell costs (a key
// typed into a field), in-process.
#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "bench.h"
#include "frontends/vga/vga_renderer.h"

namespace kel::bench {

Figures render_figures(const Settings&) {
    TextPage page;
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col)
            page.set(col, row, static_cast<std::uint8_t>(32 + (row * screen_cols + col) % 224),
                     static_cast<std::uint8_t>((row * 7 + col) & 0x7F));
    vga::Renderer r;
    const Cursor cursor{10, 10, true};
    r.render(page, cursor, 0);

    // Each timed long enough (well over the clock's resolution) and the
    // best of a few rounds, so that a busy machine spoils less.
    auto best_micros = [](int rounds, int reps, auto&& step) {
        double best = 1e30;
        for (int round = 0; round < rounds; ++round) {
            const double start = now_seconds();
            for (int i = 0; i < reps; ++i) step(i);
            best = std::min(best, (now_seconds() - start) * 1e6 / reps);
        }
        return best;
    };
    std::uint64_t sink = 0;
    const double full = best_micros(5, 200, [&](int) {
        r.invalidate();
        sink += r.render(page, cursor, 0).width;
    });
    const double cell = best_micros(5, 20000, [&](int i) {
        page.set(30, 12, static_cast<std::uint8_t>('0' + i % 10), 0x1F);
        sink += r.render(page, cursor, 0).width;
    });
    if (sink == 0) throw std::runtime_error("the renderer drew nothing");
    return {
        {"render_full_page_us", full, "us", 1, std::nullopt, "the 720x400 picture of a whole page"},
        {"render_changed_cell_us", cell, "us", 2, std::nullopt, "one cell changed on a page"},
    };
}

}  // namespace kel::bench
