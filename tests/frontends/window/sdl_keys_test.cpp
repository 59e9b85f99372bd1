// The window's keys as the PC gives them to the game.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/pc_keyboard.h"
#include "frontends/window/sdl_keys.h"

namespace kel::window {
namespace {

// Every key the PC names, with every modifier, gives what the one PC
// keyboard table says (console/pc_keyboard.h, whose own test states the
// PC's numbers): the window only has to name SDL's keys and modifiers.
TEST(WindowKeys, KeyPressesGiveThePcTable) {
    const std::pair<SDL_Keycode, PcKey> keys[] = {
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
    // Either hand's modifier key, as SDL tells them apart.
    const std::pair<Uint16, unsigned> mods[] = {
        {KMOD_NONE, 0},
        {KMOD_LSHIFT, pc_shift},
        {KMOD_RSHIFT, pc_shift},
        {KMOD_LCTRL, pc_ctrl},
        {KMOD_RCTRL, pc_ctrl},
        {KMOD_LALT, pc_alt},
        {KMOD_RALT, pc_alt},
        {KMOD_LCTRL | KMOD_LALT, pc_ctrl | pc_alt},
        // Num Lock and Caps Lock change no key's code.
        {KMOD_NUM | KMOD_CAPS, 0},
    };
    for (const auto& [key, pc] : keys)
        for (const auto& [sdl_mods, pc_mods] : mods)
            EXPECT_EQ(pc_codes_of_key(key, sdl_mods), pc_key_codes(pc, pc_mods))
                << pc_key_name(pc) << " mods " << sdl_mods;
}

TEST(WindowKeys, CharacterKeysWithCtrlOrAltGiveThePcTable) {
    const SDL_Keycode keys[] = {SDLK_a, SDLK_q,     SDLK_z,           SDLK_m,         SDLK_1,         SDLK_0,    SDLK_2,
                                SDLK_6, SDLK_MINUS, SDLK_LEFTBRACKET, SDLK_BACKSLASH, SDLK_SEMICOLON, SDLK_SLASH};
    for (const SDL_Keycode key : keys)
        for (const auto& [sdl_mods, pc_mods] : {std::pair<Uint16, unsigned>{KMOD_LCTRL, pc_ctrl},
                                                {KMOD_RALT, pc_alt},
                                                {KMOD_LALT | KMOD_LSHIFT, pc_alt}}) {
            const std::string codes = pc_codes_of_key(key, sdl_mods);
            EXPECT_EQ(codes, pc_char_codes(static_cast<char32_t>(key), pc_mods)) << "key " << key;
        }
    // SDL names a key of a Cyrillic layout by its letter.
    EXPECT_EQ(pc_codes_of_key(0x0439 /* й */, KMOD_LALT), pc_char_codes('q', pc_alt));
    // Character keys alone, or with Shift, type text: their codes come from the text.
    for (const SDL_Keycode key : {SDLK_a, SDLK_1, SDLK_SPACE})
        for (const Uint16 mods : {KMOD_NONE, KMOD_LSHIFT}) EXPECT_EQ(pc_codes_of_key(key, mods), "") << key;
    // Keys the PC had no code for.
    EXPECT_EQ(pc_codes_of_key(SDLK_CAPSLOCK, KMOD_NONE), "");
    EXPECT_EQ(pc_codes_of_key(SDLK_LSHIFT, KMOD_LSHIFT), "");
    EXPECT_EQ(pc_codes_of_key(SDLK_F13, KMOD_NONE), "");
}

TEST(WindowKeys, TypedTextBecomesCodePage866) {
    EXPECT_EQ(pc_codes_of_text("0123456789"), "0123456789");
    EXPECT_EQ(pc_codes_of_text("aZ "), "aZ ");
    // А Я а п р я, and Ё ё as Е е (base/cp866.h)
    EXPECT_EQ(pc_codes_of_text("АЯапряЁё"), "\x80\x9F\xA0\xAF\xE0\xEF\x85\xA5");
    // Characters the code page lacks, and control characters, are dropped.
    EXPECT_EQ(pc_codes_of_text("a€b\x01"), "ab");
    EXPECT_EQ(pc_codes_of_text("\xD0"), "");  // cut-off UTF-8
}

}  // namespace
}  // namespace kel::window
