#include "screens/end_notes.h"

#include <csignal>
#include <filesystem>
#include <system_error>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "base/escape_controls.h"
#include "base/folders.h"
#include "model/game_state.h"

namespace kel {

namespace {

void say(const Text& text, const std::string& after = "") {
    game.end_notes.lines.push_back(cp866_to_utf8(text) + after);
}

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
    const bool nothing_kept = game.end_notes.lines.empty();
    if (end_signal == SIGINT)
        say("Игра прервана клавишами Ctrl-C."_t);
    else if (end_signal == SIGHUP)
        say("Игра прервана: закрыто её окно или терминал."_t);
    else
        say("Игра прервана сигналом "_t, std::to_string(end_signal) + ".");
    if (nothing_kept) note_left_unsaved();
}

std::string full_path(const std::string& path) {
    std::error_code error;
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
