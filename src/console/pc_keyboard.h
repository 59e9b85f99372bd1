// The PC keyboard's codes, the one table every front end turns its keys
// into: the terminal's escape sequences, the window's key presses, the
// Windows console's key events and the page's key events all end up here,
// so a key gives the game the same code wherever it is played.
//
// The codes are what the PC's BIOS gives for each key (the enhanced
// keyboard's services): a key with a character gives that one byte, an
// extended key gives 0 and its scan code. Gray keys come as 0 and the scan
// code too, as the game's console has always delivered them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

// Modifier keys held with a key (a set of these bits). When several are
// held, Ctrl counts before Alt, and Alt before Shift, as on the PC.
inline constexpr unsigned pc_shift = 1;
inline constexpr unsigned pc_ctrl = 2;
inline constexpr unsigned pc_alt = 4;

// The keys that type no character of their own.
enum class PcKey : std::uint8_t {
    escape,
    enter,
    backspace,
    tab,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
};

// A key's name, as the browser's key events name it ("Escape", "F1",
// "ArrowUp", "PageDown", "Delete"), and back.
std::string_view pc_key_name(PcKey key);
std::optional<PcKey> pc_key_named(std::string_view name);

// The codes the PC gives for a key with the modifiers `mods`: one byte, or
// 0 and the scan code. Empty where the PC gives nothing.
std::string pc_key_codes(PcKey key, unsigned mods);

// The codes of a character key held with Ctrl or Alt (a Latin or Cyrillic
// letter, a digit, some punctuation; Shift changes nothing then). Empty
// for a key typed alone or with Shift (its character comes as text), and
// where the PC gives nothing.
std::string pc_char_codes(char32_t ch, unsigned mods);

// The PC scan code that Alt gives together with a character, or 0 when
// Alt+that character has none.
std::uint8_t alt_scan_code(char32_t ch);

// The codes of a key named as the browser's key events name it: a key
// without a character by its name, any other by its character (UTF-8),
// which alone or with Shift gives its code page 866 byte. Empty where the
// PC gives nothing.
std::string pc_codes_of_key_name(std::string_view name, unsigned mods);

// One key's codes packed into a number, for callers that cannot take a
// string (the page): -1 for none, a byte as itself, an extended key as
// 256 + its scan code.
int packed_pc_codes(std::string_view codes);

}  // namespace kel
