#include <array>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/file_tap.h"
#include "base/folder_lock.h"
#include "base/program.h"
#include "console/colors.h"
#include "console/console.h"
#include "console/toolkit.h"
#include "model/game_state.h"
#include "screens/end_notes.h"
#include "screens/scores_file.h"
#include "screens/screens.h"

namespace kel {

namespace {

// A record's "(title)" in the edition's words: the file keeps the title in
// the words of the edition that wrote it, and the names as they were typed.
std::string shown_status(const std::string& stored) {
    if (stored.size() < 2 || stored.front() != '(' || stored.back() != ')') return shown_text(stored);
    return "(" + shown_text(std::string_view(stored).substr(1, stored.size() - 2)) + ")";
}

// The same for the list's place i, kept from the list shown last: the list
// is shown at the end of every reign and seldom changes.
const std::string& kept_shown_status(std::size_t i, const std::string& stored) {
    struct Kept {
        std::string stored;
        int edition = -1;
        std::string shown;
    };
    thread_local std::array<Kept, 10> kept;
    Kept& k = kept[i];
    if (k.edition != edition_in_use() || k.stored != stored) {
        k.shown = shown_status(stored);
        k.stored = stored;
        k.edition = edition_in_use();
    }
    return k.shown;
}

// Another program holds the folder's lock (another game writing, or one
// that stopped while it held it): the player is told why the game waits,
// and the player's side is seen to at every step (a closed window or a
// signal still ends the game). The list is never written without the
// lock: two games writing it at once would each drop the other's ruler.
constexpr std::uint32_t lock_wait_step_us = 100000;

void wait_for_folder_lock(FolderLock& lock) {
    if (!lock.held_elsewhere()) return;
    write_at(19, 7, "Файл scores занят другой программой, ждём..."_t);
    do { delay_micro(lock_wait_step_us); } while (!lock.try_again());
}

}  // namespace

void show_hall_of_fame() {
    ScoreList list = load_scores();
    const int place = score_place(list, game.people.value());
    show_text_screen("enttop.asc");
    int reached = 0;
    if (place <= 10) {
        input_text(27, 11, 19, game.line_buf);
        // Another game in this folder may have entered its ruler while the
        // name was typed: the entry is placed in the list as it is on disk
        // now, read, changed and written back under a lock, and the list
        // shown is the one written. The lock is that of the folder the
        // list really is in (the target of a link to a shared one).
        FolderLock lock = FolderLock::of_written_file("scores");
        wait_for_folder_lock(lock);
        list = load_scores();
        if (const int now = score_place(list, game.people.value()); now <= 10) {
            insert_score(list, now, {game.line_buf, "(" + game.status + ")", game.people.value()});
            if (int error = write_text_file("scores", score_lines(list))) run_time_error(error);
            reached = now;
        }
    }
    note_fame_place(reached);
    show_text_screen("topscore.asc");
    text_background(light_grey);
    text_color(red);
    write_at(15, 6, "=Лучшие правители=   [людей]  [статус]"_t);
    text_color(blue);
    for (int i = 1; i <= 10; ++i) {
        const auto& e = list[i - 1];
        write_at(16, i + 8, e.name);
        write_at(44, i + 8, kept_shown_status(static_cast<std::size_t>(i - 1), e.status));
        goto_xy(36, i + 8);
        write_num(e.people);
    }
    read_key();
}

}  // namespace kel
