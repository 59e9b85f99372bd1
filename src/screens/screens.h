// The screens drawn from data files, and the screens of the files the game
// keeps: the info menu with the guide, saved games, the hall of fame.
#pragma once
#include <functional>
#include <string>

#include "base/observers.h"

namespace kel {

// Clears the screen and writes the text picture line by line.
void show_text_screen(const std::string& name);
// Clears the screen and renders the ANSI picture; a missing file shows its
// message and ends the program with exit code 2.
void show_ansi_screen(const std::string& name);
// The renderer's bold, blink and saved position live for the whole run
// (each thread's game has its own); a new run (or an in-process test)
// starts them afresh.
void reset_ansi_state();

// Observer told the name of every picture drawn (tests follow the screens
// of a game with it).
extern thread_local Hook<const std::string&> on_screen_shown;
// Told when a text picture has been drawn completely.
extern thread_local Hook<const std::string&> on_picture_drawn;

void show_info_menu();

void save_game();
void offer_load();

void show_hall_of_fame();

}  // namespace kel
