// The window's keys as the PC gives them to the game.
#include <gtest/gtest.h>

#include <string>

#include "frontends/window/sdl_keys.h"

namespace kel::window {
namespace {

std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(WindowKeys, KeyPressesBecomePcCodes) {
    struct Case {
        SDL_Keycode key;
        Uint16 mods;
        std::string codes;
    };
    const Case cases[] = {
        {SDLK_F1, KMOD_NONE, ext(59)},       {SDLK_F10, KMOD_NONE, ext(68)},    {SDLK_F12, KMOD_NONE, ext(134)},
        {SDLK_F1, KMOD_LSHIFT, ext(84)},     {SDLK_F1, KMOD_LCTRL, ext(94)},    {SDLK_F2, KMOD_RALT, ext(105)},
        {SDLK_ESCAPE, KMOD_NONE, "\x1B"},    {SDLK_RETURN, KMOD_NONE, "\r"},    {SDLK_KP_ENTER, KMOD_NONE, "\r"},
        {SDLK_BACKSPACE, KMOD_NONE, "\b"},   {SDLK_TAB, KMOD_NONE, "\t"},       {SDLK_TAB, KMOD_LSHIFT, ext(15)},
        {SDLK_UP, KMOD_NONE, ext(72)},       {SDLK_DOWN, KMOD_NONE, ext(80)},   {SDLK_LEFT, KMOD_LCTRL, ext(115)},
        {SDLK_DELETE, KMOD_NONE, ext(83)},   {SDLK_PAGEDOWN, KMOD_LALT, ext(161)},
        {SDLK_a, KMOD_LCTRL, "\x01"},        {SDLK_z, KMOD_RCTRL, "\x1A"},      {SDLK_x, KMOD_LALT, ext(45)},
        {SDLK_1, KMOD_LALT, ext(120)},
        // Character keys alone type text: their codes come from the text.
        {SDLK_a, KMOD_NONE, ""},             {SDLK_1, KMOD_NONE, ""},           {SDLK_SPACE, KMOD_NONE, ""},
        {SDLK_a, KMOD_LSHIFT, ""},           {SDLK_CAPSLOCK, KMOD_NONE, ""},    {SDLK_LSHIFT, KMOD_NONE, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc_codes_of_key(c.key, c.mods), c.codes) << "key " << c.key << " mods " << c.mods;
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
