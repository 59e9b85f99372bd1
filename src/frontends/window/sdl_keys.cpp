/*
 * Turns SDL key presses and typed text into the PC's byte codes. The two functions share the
 * keyboard between them: pc_codes_of_key() answers for keys that have a code of their own or are
 * held with Ctrl or Alt, and returns nothing for a plain character, which pc_codes_of_text()
 * converts when it arrives as text.
 */
#include "frontends/window/sdl_keys.h"

#include "base/cp866.h"
#include "console/pc_keyboard.h"

namespace kel::window {

namespace {

// Scan codes of an editing key alone, with Ctrl and with Alt.
struct EditKey {
    SDL_Keycode key;
    std::uint8_t plain, ctrl, alt;
};
constexpr EditKey edit_keys[] = {
    {SDLK_UP, 72, 141, 152},     {SDLK_DOWN, 80, 145, 160},   {SDLK_LEFT, 75, 115, 155},
    {SDLK_RIGHT, 77, 116, 157},  {SDLK_HOME, 71, 119, 151},   {SDLK_END, 79, 117, 159},
    {SDLK_PAGEUP, 73, 132, 153}, {SDLK_PAGEDOWN, 81, 118, 161}, {SDLK_INSERT, 82, 146, 162},
    {SDLK_DELETE, 83, 147, 163},
};

// Built from a character list, since a string literal would end at the leading zero.
std::string extended(std::uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

// F1..F12, n = 1..12, as the PC numbers them with each modifier.
std::uint8_t function_scan(int n, Uint16 mods) {
    const bool ctrl = mods & KMOD_CTRL, alt = mods & KMOD_ALT, shift = mods & KMOD_SHIFT;
    // Ctrl wins over Alt, and Alt over Shift. Shift+F3 gives 84 + 3 - 1 = 86; F11 and F12 have
    // separate bases, so Alt+F12 gives 140.
    if (n <= 10) return static_cast<std::uint8_t>((ctrl ? 94 : alt ? 104 : shift ? 84 : 59) + n - 1);
    return static_cast<std::uint8_t>((ctrl ? 137 : alt ? 139 : shift ? 135 : 133) + n - 11);
}

}  // namespace

std::string pc_codes_of_key(SDL_Keycode key, Uint16 mods) {
    const bool ctrl = mods & KMOD_CTRL, alt = mods & KMOD_ALT;
    switch (key) {
        // For Enter and Backspace Alt is tested before Ctrl, the reverse of the function and
        // editing keys.
        case SDLK_ESCAPE: return alt ? extended(1) : "\x1B";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return alt ? extended(28) : ctrl ? "\x0A" : "\r";
        case SDLK_BACKSPACE: return alt ? extended(14) : ctrl ? "\x7F" : "\b";
        case SDLK_TAB: return mods & KMOD_SHIFT ? extended(15) : "\t";
        default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) return extended(function_scan(static_cast<int>(key - SDLK_F1) + 1, mods));
    for (const auto& k : edit_keys)
        if (k.key == key) return extended(ctrl ? k.ctrl : alt ? k.alt : k.plain);
    // With Ctrl or Alt a character key types no text: its code is made here.
    if (key >= 0x20 && key < 0x7F && (ctrl || alt)) {
        // With both held, Alt decides, and a key without an Alt scan code gives nothing.
        if (alt) {
            const std::uint8_t scan = alt_scan_code(static_cast<char32_t>(key));
            return scan ? extended(scan) : std::string{};
        }
        // Ctrl+C becomes 3, the letter's place in the alphabet.
        if (key >= 'a' && key <= 'z') return std::string(1, static_cast<char>(key - 'a' + 1));
        if (key == '[') return "\x1B";
        if (key == '\\') return "\x1C";
        if (key == ']') return "\x1D";
    }
    return {};
}

std::string pc_codes_of_text(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // The loop has no step of its own and relies on this call to move i forward, broken input
        // included.
        const long u = decode_utf8(utf8.data(), utf8.size(), i);
        if (u < 0x20) continue;  // broken, or a control character (those come as keys)
        const int c = cp866_of_typed(static_cast<char32_t>(u));
        if (c >= 0) out += static_cast<char>(c);
    }
    return out;
}

}  // namespace kel::window
