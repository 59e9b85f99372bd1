#include "frontends/window/sdl_keys.h"

#include "base/cp866.h"
#include "console/pc_keyboard.h"

namespace kel::window {

namespace {

// The keys without a character of their own.
struct NamedKey {
    SDL_Keycode key;
    PcKey pc;
};
constexpr NamedKey named_keys[] = {
    {SDLK_ESCAPE, PcKey::escape},
    {SDLK_RETURN, PcKey::enter},
    {SDLK_KP_ENTER, PcKey::enter},
    {SDLK_BACKSPACE, PcKey::backspace},
    {SDLK_TAB, PcKey::tab},
    {SDLK_F1, PcKey::f1},
    {SDLK_F2, PcKey::f2},
    {SDLK_F3, PcKey::f3},
    {SDLK_F4, PcKey::f4},
    {SDLK_F5, PcKey::f5},
    {SDLK_F6, PcKey::f6},
    {SDLK_F7, PcKey::f7},
    {SDLK_F8, PcKey::f8},
    {SDLK_F9, PcKey::f9},
    {SDLK_F10, PcKey::f10},
    {SDLK_F11, PcKey::f11},
    {SDLK_F12, PcKey::f12},
    {SDLK_UP, PcKey::up},
    {SDLK_DOWN, PcKey::down},
    {SDLK_LEFT, PcKey::left},
    {SDLK_RIGHT, PcKey::right},
    {SDLK_HOME, PcKey::home},
    {SDLK_END, PcKey::end},
    {SDLK_PAGEUP, PcKey::page_up},
    {SDLK_PAGEDOWN, PcKey::page_down},
    {SDLK_INSERT, PcKey::insert},
    {SDLK_DELETE, PcKey::del},
};

}  // namespace

unsigned pc_modifiers(Uint16 mods) {
    return ((mods & KMOD_SHIFT) ? pc_shift : 0) | ((mods & KMOD_CTRL) ? pc_ctrl : 0) | ((mods & KMOD_ALT) ? pc_alt : 0);
}

std::string pc_codes_of_key(SDL_Keycode key, Uint16 mods) {
    for (const auto& k : named_keys)
        if (k.key == key) return pc_key_codes(k.pc, pc_modifiers(mods));
    // With Ctrl or Alt a character key types no text: its code is made here
    // (SDL names such a key by its character, Cyrillic ones included).
    if (key >= 0x20 && key != 0x7F && !(key & SDLK_SCANCODE_MASK))
        return pc_char_codes(static_cast<char32_t>(key), pc_modifiers(mods));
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
