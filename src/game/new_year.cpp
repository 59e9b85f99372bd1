#include "game/new_year.h"

#include <array>
#include <cstdint>

#include "base/catalogue.h"
#include "console/colors.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "economy/new_year_address.h"
#include "economy/status.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel {

namespace {

constexpr int flake_count = 100;
constexpr std::uint8_t flake_small = 249;
constexpr std::uint8_t flake_tiny = 250;
constexpr int white_on_black = 15;

struct Flake {
    // The column plus 50, so that a flake can drift off either edge and
    // come back: it is on the screen only for 51..129 (columns 1..79).
    std::uint8_t flake_x = 0;
    std::uint8_t flake_y = 0;

    bool visible() const { return flake_x > 50 && flake_x < 130 && flake_y >= 1; }
    std::uint8_t col() const { return static_cast<std::uint8_t>(flake_x - 50); }
};

bool holds_flake(std::uint8_t col, std::uint8_t row) {
    const std::uint8_t c = read_screen_char(col, row);
    return (c == flake_small || c == flake_tiny) && read_screen_attr(col, row) == white_on_black;
}

void move_flake(Flake& f) {
    // Only our own flakes (and the picture's white dots) are swept away.
    if (f.visible()) {
        goto_xy(f.col(), f.flake_y);
        if (holds_flake(f.col(), f.flake_y)) put_char(' ');
    }
    f.flake_x = static_cast<std::uint8_t>(f.flake_x + random_below(3) - 1);
    if (random_below(4) > 1) ++f.flake_y;
    if (f.flake_y > 24) f.flake_y = 1;
    // A flake lands only on a blank cell, so texts and drawing stay readable.
    if (f.visible()) {
        goto_xy(f.col(), f.flake_y);
        if (read_screen_char(f.col(), f.flake_y) == ' ') put_char(random_below(2) == 1 ? flake_tiny : flake_small);
    }
    wait_micro(0, 1400);
}

void snowfall(std::array<Flake, flake_count>& flakes) {
    while (!key_pressed())
        for (auto& f : flakes) move_flake(f);
}

}  // namespace

void show_new_year() {
    if (game.season != 1 || game.year <= 1) return;
    note_phase("show_new_year");
    update_status();
    text_background(black);
    show_ansi_screen("new_year.ans");

    std::array<Flake, flake_count> flakes;
    for (auto& f : flakes) {
        f.flake_x = static_cast<std::uint8_t>(random_below(79) + 50);
        f.flake_y = static_cast<std::uint8_t>(random_below(25));
    }

    text_color(light_magenta);
    goto_xy(40, 3);
    write_str("Закончился "_t);
    write_count(game.year - 1, " год вашего правления."_p);
    write_at(40, 4, "Типа, С новым годом!, И все такое..."_t);
    new_year_address();

    // Keys typed during the accounts must not cut the snow short; the key
    // that ends it stays waiting for the winter menu to throw away.
    while (key_pressed()) game.last_key = read_key();
    text_color(white);
    snowfall(flakes);
}

}  // namespace kel
