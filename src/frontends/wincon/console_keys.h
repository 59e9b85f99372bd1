// The keys of the Windows console as the PC keyboard gives them to the
// game, through the one PC keyboard table (console/pc_keyboard.h). Kept
// apart from the console's calls, so that it is checked on any machine:
// a key event is its virtual-key code, the character it types and the
// state of the modifier keys, numbers that Windows fixes.
#pragma once
#include <cstdint>
#include <string>

namespace kel::wincon {

// The bits of a key event's control key state.
inline constexpr std::uint32_t right_alt_pressed = 0x0001;
inline constexpr std::uint32_t left_alt_pressed = 0x0002;
inline constexpr std::uint32_t right_ctrl_pressed = 0x0004;
inline constexpr std::uint32_t left_ctrl_pressed = 0x0008;
inline constexpr std::uint32_t shift_pressed = 0x0010;

// A key pressed down (the console also reports its release, which gives
// nothing).
struct KeyEvent {
    std::uint16_t virtual_key = 0;
    char16_t character = 0;  // what the key types in the player's layout, 0 for none
    std::uint32_t control_state = 0;
};

// The PC codes of a key press: the keys without a character and the Ctrl
// and Alt forms of the character keys from the table, a typed character
// as its code page 866 byte (AltGr's characters too). Empty for a key the
// game never sees (a modifier alone, a character the code page lacks).
std::string pc_codes_of_key_event(const KeyEvent& key);

}  // namespace kel::wincon
