#include "frontends/wincon/console_keys.h"

#include "base/cp866.h"
#include "console/pc_keyboard.h"

namespace kel::wincon {

namespace {

// The virtual-key codes of the keys without a character.
struct NamedKey {
    std::uint16_t virtual_key;
    PcKey pc;
};
constexpr NamedKey named_keys[] = {
    {0x1B, PcKey::escape}, {0x0D, PcKey::enter}, {0x08, PcKey::backspace}, {0x09, PcKey::tab},
    {0x70, PcKey::f1},     {0x71, PcKey::f2},    {0x72, PcKey::f3},        {0x73, PcKey::f4},
    {0x74, PcKey::f5},     {0x75, PcKey::f6},    {0x76, PcKey::f7},        {0x77, PcKey::f8},
    {0x78, PcKey::f9},     {0x79, PcKey::f10},   {0x7A, PcKey::f11},       {0x7B, PcKey::f12},
    {0x26, PcKey::up},     {0x28, PcKey::down},  {0x25, PcKey::left},      {0x27, PcKey::right},
    {0x24, PcKey::home},   {0x23, PcKey::end},   {0x21, PcKey::page_up},   {0x22, PcKey::page_down},
    {0x2D, PcKey::insert}, {0x2E, PcKey::del},
};

// The Latin character on a character key, by its virtual-key code (the
// same in every layout: the key of й is VK_Q), 0 for another key.
char latin_of_key(std::uint16_t vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<char>(vk >= 'A' ? vk + 32 : vk);
    switch (vk) {
        case 0xBA: return ';';   // VK_OEM_1
        case 0xBB: return '=';   // VK_OEM_PLUS
        case 0xBC: return ',';   // VK_OEM_COMMA
        case 0xBD: return '-';   // VK_OEM_MINUS
        case 0xBE: return '.';   // VK_OEM_PERIOD
        case 0xBF: return '/';   // VK_OEM_2
        case 0xC0: return '`';   // VK_OEM_3
        case 0xDB: return '[';   // VK_OEM_4
        case 0xDC: return '\\';  // VK_OEM_5
        case 0xDD: return ']';   // VK_OEM_6
        case 0xDE: return '\'';  // VK_OEM_7
        default: return 0;
    }
}

}  // namespace

std::string pc_codes_of_key_event(const KeyEvent& key) {
    const std::uint32_t s = key.control_state;
    const bool ctrl = s & (left_ctrl_pressed | right_ctrl_pressed);
    const bool alt = s & (left_alt_pressed | right_alt_pressed);
    // AltGr comes as the right Alt with the left Ctrl; with a character it
    // types that character.
    const bool alt_gr = (s & right_alt_pressed) && (s & left_ctrl_pressed) && key.character >= 0x20;
    const unsigned mods =
        (s & shift_pressed ? pc_shift : 0) | (ctrl && !alt_gr ? pc_ctrl : 0) | (alt && !alt_gr ? pc_alt : 0);
    for (const auto& k : named_keys)
        if (k.virtual_key == key.virtual_key) return pc_key_codes(k.pc, mods);
    if (mods & (pc_ctrl | pc_alt)) {
        const char latin = latin_of_key(key.virtual_key);
        return latin ? pc_char_codes(static_cast<char32_t>(latin), mods) : std::string{};
    }
    if (key.character < 0x20 || key.character == 0x7F) return {};
    const int code = cp866_of_typed(static_cast<char32_t>(key.character));
    return code >= 0x20 ? std::string(1, static_cast<char>(code)) : std::string{};
}

}  // namespace kel::wincon
