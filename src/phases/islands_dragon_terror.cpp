/*
 * Each phase tests its guards first and returns without a trace when one fails; where there is a
 * random draw it comes last, so it is spent only when the other conditions hold. After that the
 * screen goes up, the shared game state is changed in place, and a key press holds the text. The
 * islands wait for a decision, while the dragon and the bomb strike without asking.
 */
#include "phases/islands_dragon_terror.h"

#include <cstdint>

#include "base/catalogue.h"
#include "base/wrap.h"
#include "console/console.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "screens/screens.h"

namespace kel {

// The loop puts the whole question again until 1, 2 or 0 is pressed. Those three cases alone set
// chosen, so one answer's gains and losses are applied exactly once.
void islands_phase() {
    if (game.year != 24) return;
    if (game.season != 1) return;
    note_phase("islands_phase");

    bool chosen = false;
    while (!chosen) {
        show_text_screen("flags.asc");
        write_at(5, 2, "Возник политический спор о территориальной принадлежности"_t);
        write_at(5, 3, "Раскурильских островов в Кагорском море. (400га)"_t);
        write_at(5, 4, "Алкаши утверждают, что еще основатели их поселения"_t);
        write_at(5, 5, "гражданин Пивин и князь Нажральский распивали на этих"_t);
        write_at(5, 6, "островах пол-литру."_t);
        write_at(1, 8, "[1]-отдать острова"_t);
        write_at(1, 9, "[2]-поделить пополам"_t);
        write_at(1, 10, "[0]-послать всех и забрать острова себе"_t);
        game.last_key = read_key();
        switch (game.last_key) {
            case '1':
                // Doubling is kept for values below 50 so that the result cannot pass 100: 49
                // becomes 98, while 50 or more becomes exactly 100.
                if (game.relations < 50)
                    game.relations = game.relations * 2;
                else
                    game.relations = 100;
                write_at(2, 19, "Эта акция сильно улучшила"_t);
                write_at(2, 20, "политические отношения с соседями."_t);
                write_at(2, 21, "Преисполненные благодарности"_t);
                write_at(2, 22, "они прислали нам ящик водки"_t);
                game.bottles += 20;
                chosen = true;
                break;
            case '2':
                // A fifth is lost, rounded down: 64 loses 12 and leaves 52.
                game.relations -= game.relations / 5;
                write_at(2, 20, "Синяки остались немного недовольны"_t);
                write_at(2, 21, "таким раскладом, но согласились."_t);
                game.land += 200;
                chosen = true;
                break;
            case '0':
                // Taking everything costs half the goodwill: from 60 it leaves 30, where splitting
                // the islands would leave 48.
                game.relations = game.relations / 2;
                write_at(2, 20, "Синяки очень сильно разобиделись на такую мазу."_t);
                write_at(2, 21, "Переговоры на высшем уровне были омрачены"_t);
                write_at(2, 22, "пъяным дебошем и мордобоем."_t);
                game.land += 400;
                chosen = true;
                break;
            default:
                // Not an answer: one more key, then the dispute again.
                break;
        }
        read_key();
    }
}

void dragon_phase() {
    if (!(game.year > 31)) return;
    if (random_below(28) != 1) return;
    note_phase("dragon_phase");

    show_text_screen("dragon.asc");
    write_at(5, 1, "Воздух!!! В наших краях появился дракон!"_t);
    write_at(5, 2, "Зверюга выжег нам грядку марихуаны, а алканавтам"_t);
    write_at(5, 3, "устроил пожар на ликеро-водочном заводе."_t);
    write_at(2, 4, "Алкаши обвиняют нас в том, что дракон - это наши глюки,"_t);
    write_at(2, 5, "мы, в свою очередь, утверждаем, что дракон - это их белая горячка."_t);
    // The third is rounded down, so 100 t becomes 67 and a stock of 2 loses nothing.
    game.weed -= game.weed / 3;
    read_key();
}

void terror_phase() {
    if (!(game.relations < 30)) return;
    if (!(game.year > 14)) return;
    // The neighbours must number less than half the crowd: 49 against 100 passes, 50 does not.
    if (!(game.nb_people * 2 < game.people)) return;
    if (random_below(30) != 1) return;
    note_phase("terror_phase");

    show_text_screen("temp.asc");
    // At least two die, and an eighth of the crowd bounds the rest: 80 people lose 2 to 11.
    const std::int32_t killed = random_below(game.people / 8) + 2;
    write_at(10, 5, "Терористы взорвали спиртовую бомбу, начиненную осколками от бутылок."_t);
    goto_xy(10, 6);
    write_count(killed, " чел. откинули копыта."_p);
    game.people -= killed;
    write_at(10, 7, "Ответственность за теракт взяла на себя организация "_t);
    write_str("\"Синее братство\""_t);
    write_str("."_t);
    read_key();
}

}  // namespace kel
