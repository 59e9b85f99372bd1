#include "phases/gopnik_raid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/catalogue.h"
#include "base/decimal.h"
#include "base/wrap.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "economy/status.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel {

namespace {

// The count is typed on the console's line: blank lines and leading blanks
// are passed over (each Enter moves the input to the next row), the first
// word is the number and the rest of the line is dropped. False when that
// word is not a number.
bool read_count(Quantity& count) {
    std::string line;
    std::size_t start = std::string::npos;
    bool moved_on = false;
    while (start == std::string::npos) {
        // After a blank line the typing goes on from the start of the next
        // row, wherever that falls on the picture: the player put it there.
        std::optional<CellTraceSuspended> where_typed;
        if (moved_on) where_typed.emplace();
        line = read_console_line();
        start = line.find_first_not_of(' ');
        moved_on = true;
    }
    const std::size_t end = line.find(' ', start);
    const std::string_view word(line.data() + start, (end == std::string::npos ? line.size() : end) - start);
    const auto parsed = parse_signed_decimal(word);
    if (parsed) count = *parsed;
    return parsed.has_value();
}

// A refused count: two lines under the input, a key, and the hiring screen
// comes again.
void refuse(std::string_view first, std::string_view second) {
    goto_xy(61, 10);
    write_str(first);
    write_ln();
    write_at(61, 11, second);
    read_key();
}

}  // namespace

void gopnik_raid_phase() {
    if (game.season != 1) return;
    if (game.year <= 10) return;
    const std::int16_t chance = static_cast<std::int16_t>((100 - game.year) / 5);
    if (random_below(chance) != 1) return;
    if (game.revolution_won != 0) return;
    note_phase("gopnik_raid_phase");

    // The band and the mercenaries' fee stay the same however long the
    // hiring takes.
    std::int32_t enemy = random_below((game.year - 10) * 9) + 2 * game.year;
    const std::int32_t price = random_below(3) + 2;

    Quantity hired = 0;
    bool accepted = false;
    while (!accepted) {
        update_status();
        show_text_screen("gopnik.asc");
        write_at(62, 1, "! Набег гопников."_t);
        write_at(58, 2, "Отряд врага - "_t);
        write_count(enemy, "чел."_p);
        write_ln();
        write_at(63, 3, "Можно нанять людей"_t);
        write_at(66, 4, "для защиты."_t);
        write_at(61, 5, "* Наемники хотят"_t);
        goto_xy(61, 6);
        write_count(price, "т. гашиша на чел."_p);
        write_at(61, 7, "Мы имеем "_t);
        write_count(game.weed, "т."_p);

        accepted = true;
        write_at(61, 8, "Сколько чел. нанять?"_t);
        goto_xy(61, 9);
        if (!read_count(hired)) {
            refuse("! Это не число,"_t, "введите цифрами!"_t);
            accepted = false;
        } else if (price * hired > game.weed) {
            refuse("! Не хватит травы,"_t, "чтобы расплатиться!"_t);
            accepted = false;
        }
    }

    goto_xy(61, 12);
    game.weed -= price * hired;

    // One man against one man, even odds, until a side is gone.
    while (hired > 0 && enemy > 0) {
        if (random_below(2) == 1)
            --enemy;
        else
            --hired;
    }

    if (hired > 0) {
        write_str("! Враг был разбит!"_t);
        write_ln();
        // The loot is a 16-bit sum on a 16-bit count.
        const std::uint16_t loot = static_cast<std::uint16_t>(random_below(hired * 10) + 10);
        write_at(61, 13, "* Вы отобрали "_t);
        goto_xy(61, 14);
        write_count(loot, "т. травы"_p);
        read_key();
        game.weed += loot;
    } else {
        write_str("Ваш отряд уничтожен!"_t);
        write_ln();
        // Both losses are 16-bit products; the weed is drawn first.
        const std::uint16_t lost_weed = static_cast<std::uint16_t>(random_below(game.weed / 12 + 1) * 10);
        const std::uint16_t lost_people = static_cast<std::uint16_t>(random_below(game.people / 12) * 5);
        write_at(55, 22, "* Враги разграбили "_t);
        goto_xy(57, 23);
        write_count(lost_weed, "т. травы"_p);
        write_at(55, 24, "и замочили "_t);
        write_count(lost_people, "чел."_p);
        read_key();
        game.weed -= lost_weed;
        game.people -= lost_people;
    }

    update_status();
}

}  // namespace kel
