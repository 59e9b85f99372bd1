// The keys of an SDL window as the PC keyboard gives them to the game:
// one byte per key, extended keys as 0 followed by the scan code. Keys
// that type a character come as SDL's text input (so the player's
// keyboard layout, Cyrillic included, decides the letter); the others as
// key presses.
#pragma once
#include <SDL_keycode.h>

#include <string>
#include <string_view>

namespace kel::window {

// The PC codes of a key press (console/pc_keyboard.h): Esc, Enter,
// Backspace, Tab, the function, cursor and editing keys with their
// Shift/Ctrl/Alt forms, Ctrl+letter and Alt+letter or digit. Empty for a
// key whose character comes as text, and for keys the PC had no code for.
std::string pc_codes_of_key(SDL_Keycode key, Uint16 mods);

// The PC keyboard's modifiers of SDL's.
unsigned pc_modifiers(Uint16 mods);

// The code page 866 bytes of typed text; characters the code page lacks
// are dropped.
std::string pc_codes_of_text(std::string_view utf8);

}  // namespace kel::window
