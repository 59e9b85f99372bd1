/*
 * Gathers the UTF-8 lines to be said after the game. Notes made during play go through say, which
 * appends to the shared game.end_notes, while the recording notes append to an EndNotes handed in
 * by the caller. Lines keep the order of the calls, and note_interrupted looks at whether any
 * exist yet, so a saved game or a place has to be noted before it.
 */
#include "screens/end_notes.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "base/escape_controls.h"
#include "base/folders.h"
#include "console/signal_policy.h"
#include "model/game_state.h"

namespace kel {

namespace {

// The texts' UTF-8, made once: every reign ends with one or two of them.
const std::string& utf8_of(const Text& text) {
    struct Made {
        const char* bytes;
        std::size_t size;
        std::string utf8;
    };
    // Entries are matched by address and length, not by content, so a Text passed here must keep
    // its bytes alive and unchanged for the rest of the thread.
    thread_local std::vector<Made> made;
    for (const Made& m : made)
        if (m.bytes == text.bytes.data() && m.size == text.bytes.size()) return m.utf8;
    made.push_back({text.bytes.data(), text.bytes.size(), cp866_to_utf8(text)});
    // A later push_back may move the strings, so a caller must copy the result before the next
    // call, as say does.
    return made.back().utf8;
}

void say(const Text& text, const std::string& after = "") { game.end_notes.lines.push_back(utf8_of(text) + after); }

void note_left_unsaved() { say("Правление окончено без сохранения и без зала славы."_t); }

}  // namespace

void note_reign_end(ReignEnd end) {
    game.end_notes.reign = end;
    if (end == ReignEnd::left) note_left_unsaved();
}

void note_saved_game(const std::string& file) {
    game.end_notes.saved_game = full_path(data_path(file));
    say("Игра сохранена в файл "_t, game.end_notes.saved_game);
}

void note_fame_place(int place) {
    game.end_notes.fame_place = place;
    if (place >= 1)
        say("Ваше место в зале славы: "_t, std::to_string(place));
    else
        say("В зал славы вы не попали."_t);
}

void note_interrupted(int end_signal) {
    // Taken before the branches below add a line of their own; read after them it would always be
    // false.
    const bool nothing_kept = game.end_notes.lines.empty();
    if (end_signal == signal_interrupt)
        say("Игра прервана клавишами Ctrl-C."_t);
    else if (end_signal == signal_hangup)
        say("Игра прервана: закрыто её окно или терминал."_t);
    else
        say("Игра прервана сигналом "_t, std::to_string(end_signal) + ".");
    if (nothing_kept) note_left_unsaved();
}

std::string full_path(const std::string& path) {
    std::error_code error;
    // With the error code a failure does not throw, and the path is given back as it came.
    // Normalising works on the text alone: /a/./b/../c becomes /a/c, and links are not followed.
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

void note_recording(EndNotes& notes, const std::string& file, const std::string& watch_command) {
    notes.lines.push_back(cp866_to_utf8("Партия записана в файл "_t) + escape_controls(file));
    notes.lines.push_back(cp866_to_utf8("Посмотреть её: "_t) + escape_controls(watch_command));
}

void note_world_hall(EndNotes& notes, const std::string& send_command) {
    notes.lines.push_back(cp866_to_utf8("Отправить правление в мировой зал славы:"_t));
    notes.lines.push_back("  " + escape_controls(send_command));
}

void note_unrecorded(EndNotes& notes, const std::string& folder) {
    notes.lines.push_back(cp866_to_utf8("Партия не записана: нельзя писать в папку "_t) +
                          escape_controls(full_path(folder)));
}

void note_recording_cut(EndNotes& notes, const std::string& file) {
    notes.lines.push_back(cp866_to_utf8("Запись партии оборвалась: не удалось дописать "_t) +
                          escape_controls(full_path(file)));
}

}  // namespace kel
