// The Windows console's key events as the PC gives them to the game: the
// one PC keyboard table's codes (its own test states the PC's numbers).
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/pc_keyboard.h"
#include "frontends/wincon/console_keys.h"

namespace kel::wincon {
namespace {

TEST(WindowsConsoleKeys, KeysWithoutCharacterGiveThePcTable) {
    // Virtual-key codes, and the character the console reports with them.
    struct Key {
        std::uint16_t vk;
        char16_t ch;
        PcKey pc;
    };
    const Key keys[] = {
        {0x1B, 0x1B, PcKey::escape}, {0x0D, 0x0D, PcKey::enter}, {0x08, 0x08, PcKey::backspace},
        {0x09, 0x09, PcKey::tab},    {0x70, 0, PcKey::f1},       {0x79, 0, PcKey::f10},
        {0x7A, 0, PcKey::f11},       {0x7B, 0, PcKey::f12},      {0x26, 0, PcKey::up},
        {0x28, 0, PcKey::down},      {0x25, 0, PcKey::left},     {0x27, 0, PcKey::right},
        {0x24, 0, PcKey::home},      {0x23, 0, PcKey::end},      {0x21, 0, PcKey::page_up},
        {0x22, 0, PcKey::page_down}, {0x2D, 0, PcKey::insert},   {0x2E, 0, PcKey::del},
    };
    const std::pair<std::uint32_t, unsigned> mods[] = {
        {0, 0},
        {shift_pressed, pc_shift},
        {left_ctrl_pressed, pc_ctrl},
        {right_ctrl_pressed, pc_ctrl},
        {left_alt_pressed, pc_alt},
        {right_alt_pressed, pc_alt},
        {left_ctrl_pressed | left_alt_pressed | shift_pressed, pc_ctrl | pc_alt | pc_shift},
        {0x20 | 0x80 | 0x100, 0},  // Num Lock, Caps Lock, a gray key: no modifier
    };
    for (const auto& k : keys)
        for (const auto& [state, pc_mods] : mods)
            EXPECT_EQ(pc_codes_of_key_event({k.vk, k.ch, state}), pc_key_codes(k.pc, pc_mods))
                << pc_key_name(k.pc) << " state " << state;
}

TEST(WindowsConsoleKeys, CharacterKeys) {
    struct Case {
        const char* what;
        KeyEvent key;
        std::string codes;
    };
    const Case cases[] = {
        {"a", {'A', u'a', 0}, "a"},
        {"Shift+A", {'A', u'A', shift_pressed}, "A"},
        {"digit", {'7', u'7', 0}, "7"},
        {"keypad digit", {0x67, u'7', 0x20}, "7"},
        {"space", {0x20, u' ', 0}, " "},
        {"Russian letter", {'Q', u'й', 0}, "\xA9"},
        {"yo typed as ye", {0xC0, u'ё', 0}, "\xA5"},
        // Ctrl and Alt by the key, whatever the layout's letter on it.
        {"Ctrl+A", {'A', 1, left_ctrl_pressed}, pc_char_codes('a', pc_ctrl)},
        {"Ctrl+C", {'C', 3, right_ctrl_pressed}, pc_char_codes('c', pc_ctrl)},
        {"Ctrl+[", {0xDB, 0x1B, left_ctrl_pressed}, pc_char_codes('[', pc_ctrl)},
        {"Ctrl+2", {'2', 0, left_ctrl_pressed}, pc_char_codes('2', pc_ctrl)},
        {"Alt+Q", {'Q', u'q', left_alt_pressed}, pc_char_codes('q', pc_alt)},
        {"Alt+й", {'Q', u'й', left_alt_pressed}, pc_char_codes('q', pc_alt)},
        {"Alt+Shift+M", {'M', u'M', left_alt_pressed | shift_pressed}, pc_char_codes('m', pc_alt)},
        {"Alt+1", {'1', u'1', left_alt_pressed}, pc_char_codes('1', pc_alt)},
        {"Alt+=", {0xBB, u'=', left_alt_pressed}, pc_char_codes('=', pc_alt)},
        {"Alt+/", {0xBF, u'/', left_alt_pressed}, pc_char_codes('/', pc_alt)},
        // AltGr (the right Alt with the left Ctrl) types its character.
        {"AltGr+Q is @", {'Q', u'@', right_alt_pressed | left_ctrl_pressed}, "@"},
        // What the game never sees.
        {"Shift alone", {0x10, 0, shift_pressed}, ""},
        {"Ctrl alone", {0x11, 0, left_ctrl_pressed}, ""},
        {"Windows key", {0x5B, 0, 0}, ""},
        {"a character the code page lacks", {'E', u'€', right_alt_pressed | left_ctrl_pressed}, ""},
        {"Ctrl+1 gives nothing on the PC", {'1', 0, left_ctrl_pressed}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pc_codes_of_key_event(c.key), c.codes) << c.what;
}

}  // namespace
}  // namespace kel::wincon
