#include "screens/end_notes.h"

#include <filesystem>
#include <system_error>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "base/folders.h"
#include "model/game_state.h"

namespace kel {

void note_saved_game(const std::string& file) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(data_path(file), error);
    if (error) path = data_path(file);
    game.end_notes.saved_game = path.lexically_normal().string();
    game.end_notes.lines.push_back(cp866_to_utf8("Игра сохранена в файл "_t) + game.end_notes.saved_game);
}

void note_fame_place(int place) {
    game.end_notes.fame_place = place;
    if (place >= 1)
        game.end_notes.lines.push_back(cp866_to_utf8("Ваше место в зале славы: "_t) + std::to_string(place));
    else
        game.end_notes.lines.push_back(cp866_to_utf8("В зал славы вы не попали."_t));
}

}  // namespace kel
