/*
 * Plays three chance events of a turn: thieves caught with weed, a visit from punks who already
 * stay, and a new group asking to stay. Each phase tests its conditions and a random draw first,
 * and returns without a screen or a change to the state when the event does not come up. Otherwise
 * it shows a screen, settles the outcome in the shared game state and waits for a key. The two
 * punk phases hang together by has_punks, which an accepted arrival sets and a departure clears.
 */
#include "phases/thieves_punks.h"

#include "base/catalogue.h"
#include "console/console.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/key_choice.h"
#include "screens/screens.h"

namespace kel {

void thieves_phase() {
    if (!(game.year > 5)) return;
    if (!(game.year < 30)) return;
    // The year tests stand before the draw, so a turn outside years 6 to 29 takes no number from
    // the generator; moving the draw up would shift the later draws of a seeded game.
    if (random_below(25) != 1) return;
    note_phase("thieves_phase");

    show_text_screen("julik.asc");
    write_at(50, 12, "Бдительные граждане поймали"_t);
    write_at(50, 13, "нескольких алкашей, которые"_t);
    write_at(50, 14, "тырили нашу траву."_t);
    write_at(45, 16, "Что будем делать?"_t);
    write_at(46, 17, "[1] - Ладно, чуваки, угощайтесь!"_t);
    write_at(46, 18, "[0] - Отобрать траву и"_t);
    write_at(49, 19, "навешать 3,14здюлей!"_t);
    wait_key_of('0', '1');

    if (game.last_key == '1') {
        // The amount taken is never shown; the neighbours only say thanks.
        const std::int32_t amount = random_below(game.weed / 20) + 1;
        write_at(38, 22, "Этот щедрый жест был был с благодарностью"_t);
        write_at(38, 23, "встречен вашими соседями. И в знак дружбы"_t);
        write_at(38, 24, "они прислали нам четыре пузыря водки."_t);
        game.weed -= amount;
        // Whole division: relations of 45 gain 5, while a value from 0 to 8 gains nothing.
        game.relations += game.relations / 9;
        game.bottles += 4;
    } else {
        const std::int32_t amount = random_below(3) + 2;
        goto_xy(39, 22);
        write_str("У синяков отобрали "_t);
        write_count(amount, " бутылки водки и"_p);
        write_at(39, 23, "пинками депортировали с нашей территории."_t);
        write_at(39, 24, "Эта акция подорвала политические отношения"_t);
        write_at(39, 25, "с соседями, зато ганджубас остался цел."_t);
        game.bottles += amount;
        game.relations -= game.relations / 10;
    }
    read_key();
}

void punk_visit_phase() {
    if (game.has_punks != 1) return;
    if (random_below(28) != 1) return;
    note_phase("punk_visit_phase");

    show_text_screen("punk.asc");
    const std::int32_t d = random_below(8);
    // The draw d is taken in any season, but smoking needs summer, season 3; a d of 0 or another
    // season sends the group away.
    if (d != 0 && game.season == 3) {
        const std::int32_t n = random_below(13) + 3;
        game.sown -= n;
        game.bottles += 1;
        goto_xy(35, 6);
        write_str("Панки случайно скурили "_t);
        write_count(n, "т. посевов"_p);
        write_at(35, 7, "Но они извиняются и дарят нам пузырь."_t);
    } else {
        const std::int32_t n = random_below(5) + 1;
        game.bottles += n;
        write_at(40, 6, "Панки решили свалить."_t);
        goto_xy(40, 8);
        write_str("Они где-то надыбали "_t);
        write_count(n, " бут. водки"_p);
        write_at(40, 9, "и оставляют нам ее в подарок."_t);
        // punk_upkeep keeps the old group's size; nobody reads it while
        // no punks stay.
        game.has_punks = 0;
    }
    read_key();
}

void punk_arrival_phase() {
    if (!(game.year > 6)) return;
    // Drawn every turn from year 7, also while a group stays.
    if (random_below(40) != 1) return;
    if (game.has_punks != 0) return;
    note_phase("punk_arrival_phase");

    show_text_screen("punk.asc");
    // In year 7 the draw is below 9, so the size is an even number from 2 to 18.
    game.punk_upkeep = (random_below(game.year + 2) + 1) * 2;
    goto_xy(35, 3);
    write_str("Приезжие панки ("_t);
    write_count(game.punk_upkeep, "чел.) попросили"_p);
    write_at(35, 4, "немного тут потусоваться."_t);
    write_at(38, 6, "[1] - пусть потусуются..."_t);
    write_at(38, 7, "[0] - да ну их нафиг!"_t);
    wait_key_of('1', '0');
    if (game.last_key == '1') {
        write_at(45, 11, "Ну, типа, они затусовались..."_t);
        game.has_punks = 1;
        // Saying yes lifts the mood by half, 40 to 60; a refusal halves it, 41 to 20.
        // war_front_phase turns a mood below 35 against the player.
        game.punk_mood += game.punk_mood / 2;
    } else {
        write_at(45, 11, "Ну, типа, они обиделись и отвалили."_t);
        game.punk_mood = game.punk_mood / 2;
        game.punk_upkeep = 0;
    }
    read_key();
}

}  // namespace kel
