#include "console/pc_keyboard.h"

#include <array>

#include "base/cp866.h"

namespace kel {

namespace {

// A code of the table: 0 for none, a byte as itself, an extended key as
// 0x100 + its scan code.
using Code = std::uint16_t;
constexpr Code x(int scan) { return static_cast<Code>(0x100 | scan); }

std::string codes_of(Code c) {
    if (c == 0) return {};
    if (c & 0x100) return std::string{'\0', static_cast<char>(c & 0xFF)};
    return std::string(1, static_cast<char>(c));
}

// The keys without a character of their own, alone and with each modifier,
// as the BIOS gives them. Escape: Alt+Esc is the extended key 1. Enter:
// Ctrl+Enter is line feed, 10; Alt+Enter the extended key 28. Backspace:
// Ctrl+Backspace is the DEL byte, 127; Alt+Backspace the extended key 14.
// Tab: Shift+Tab 15, Ctrl+Tab 148, Alt+Tab 165. The gray cursor and
// editing keys are the same with Shift as alone.
struct NamedKey {
    PcKey key;
    std::string_view name;
    Code plain, shift, ctrl, alt;
};
constexpr std::array<NamedKey, 26> named_keys{{
    {PcKey::escape, "Escape", 27, 27, 27, x(1)},
    {PcKey::enter, "Enter", 13, 13, 10, x(28)},
    {PcKey::backspace, "Backspace", 8, 8, 127, x(14)},
    {PcKey::tab, "Tab", 9, x(15), x(148), x(165)},
    {PcKey::f1, "F1", x(59), x(84), x(94), x(104)},
    {PcKey::f2, "F2", x(60), x(85), x(95), x(105)},
    {PcKey::f3, "F3", x(61), x(86), x(96), x(106)},
    {PcKey::f4, "F4", x(62), x(87), x(97), x(107)},
    {PcKey::f5, "F5", x(63), x(88), x(98), x(108)},
    {PcKey::f6, "F6", x(64), x(89), x(99), x(109)},
    {PcKey::f7, "F7", x(65), x(90), x(100), x(110)},
    {PcKey::f8, "F8", x(66), x(91), x(101), x(111)},
    {PcKey::f9, "F9", x(67), x(92), x(102), x(112)},
    {PcKey::f10, "F10", x(68), x(93), x(103), x(113)},
    {PcKey::f11, "F11", x(133), x(135), x(137), x(139)},
    {PcKey::f12, "F12", x(134), x(136), x(138), x(140)},
    {PcKey::up, "ArrowUp", x(72), x(72), x(141), x(152)},
    {PcKey::down, "ArrowDown", x(80), x(80), x(145), x(160)},
    {PcKey::left, "ArrowLeft", x(75), x(75), x(115), x(155)},
    {PcKey::right, "ArrowRight", x(77), x(77), x(116), x(157)},
    {PcKey::home, "Home", x(71), x(71), x(119), x(151)},
    {PcKey::end, "End", x(79), x(79), x(117), x(159)},
    {PcKey::page_up, "PageUp", x(73), x(73), x(132), x(153)},
    {PcKey::page_down, "PageDown", x(81), x(81), x(118), x(161)},
    {PcKey::insert, "Insert", x(82), x(82), x(146), x(162)},
    {PcKey::del, "Delete", x(83), x(83), x(147), x(163)},
}};

// Each key's row stands at the key's number.
constexpr bool rows_in_order() {
    for (std::size_t i = 0; i < named_keys.size(); ++i)
        if (static_cast<std::size_t>(named_keys[i].key) != i) return false;
    return true;
}
static_assert(rows_in_order());

// The character keys that give a code with Ctrl or Alt: the character on
// the key in the Latin and in the Russian layout (0 where the Russian one
// puts none there), what Ctrl gives (0: nothing) and Alt's scan code.
struct CharKey {
    char latin;
    char32_t cyrillic;
    Code ctrl;
    std::uint8_t alt;
};
// Four keys a row, aligned by hand.
// clang-format off
constexpr CharKey char_keys[] = {
    {'q', U'й', 17, 16},  {'w', U'ц', 23, 17},  {'e', U'у', 5, 18},   {'r', U'к', 18, 19},
    {'t', U'е', 20, 20},  {'y', U'н', 25, 21},  {'u', U'г', 21, 22},  {'i', U'ш', 9, 23},
    {'o', U'щ', 15, 24},  {'p', U'з', 16, 25},  {'[', U'х', 27, 26},  {']', U'ъ', 29, 27},
    {'a', U'ф', 1, 30},   {'s', U'ы', 19, 31},  {'d', U'в', 4, 32},   {'f', U'а', 6, 33},
    {'g', U'п', 7, 34},   {'h', U'р', 8, 35},   {'j', U'о', 10, 36},  {'k', U'л', 11, 37},
    {'l', U'д', 12, 38},  {';', U'ж', 0, 39},   {'\'', U'э', 0, 40},  {'`', U'ё', 0, 41},
    {'\\', 0, 28, 43},    {'z', U'я', 26, 44},  {'x', U'ч', 24, 45},  {'c', U'с', 3, 46},
    {'v', U'м', 22, 47},  {'b', U'и', 2, 48},   {'n', U'т', 14, 49},  {'m', U'ь', 13, 50},
    {',', U'б', 0, 51},   {'.', U'ю', 0, 52},   {'/', 0, 0, 53},
    {'1', 0, 0, 120},     {'2', 0, x(3), 121},  {'3', 0, 0, 122},     {'4', 0, 0, 123},
    {'5', 0, 0, 124},     {'6', 0, 30, 125},    {'7', 0, 0, 126},     {'8', 0, 0, 127},
    {'9', 0, 0, 128},     {'0', 0, 0, 129},     {'-', 0, 31, 130},    {'=', 0, 0, 131},
};
// clang-format on

char32_t lower_letter(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // Capital А to Я lie 0x20 below their small letters; Ё lies outside that run and needs its own
    // line.
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
    if (c == 0x0401) return 0x0451;
    return c;
}

const CharKey* char_key(char32_t ch) {
    const char32_t c = lower_letter(ch);
    if (c == 0) return nullptr;
    for (const auto& k : char_keys)
        if (static_cast<char32_t>(k.latin) == c || k.cyrillic == c) return &k;
    return nullptr;
}

}  // namespace

std::string_view pc_key_name(PcKey key) { return named_keys[static_cast<std::size_t>(key)].name; }

std::optional<PcKey> pc_key_named(std::string_view name) {
    for (const auto& k : named_keys)
        if (k.name == name) return k.key;
    return std::nullopt;
}

std::string pc_key_codes(PcKey key, unsigned mods) {
    const NamedKey& k = named_keys[static_cast<std::size_t>(key)];
    if (mods & pc_ctrl) return codes_of(k.ctrl);
    if (mods & pc_alt) return codes_of(k.alt);
    if (mods & pc_shift) return codes_of(k.shift);
    return codes_of(k.plain);
}

std::string pc_char_codes(char32_t ch, unsigned mods) {
    if (!(mods & (pc_ctrl | pc_alt))) return {};
    const CharKey* k = char_key(ch);
    if (!k) return {};
    if (mods & pc_ctrl) return codes_of(k->ctrl);
    return codes_of(x(k->alt));
}

std::uint8_t alt_scan_code(char32_t ch) {
    const CharKey* k = char_key(ch);
    return k ? k->alt : 0;
}

std::string pc_codes_of_key_name(std::string_view name, unsigned mods) {
    if (const auto key = pc_key_named(name)) return pc_key_codes(*key, mods);
    if (name.empty()) return {};
    std::size_t i = 0;
    const long ch = decode_utf8(name.data(), name.size(), i);
    if (ch < 0x20 || i != name.size()) return {};  // not one character
    if (mods & (pc_ctrl | pc_alt)) return pc_char_codes(static_cast<char32_t>(ch), mods);
    const int code = cp866_of_typed(static_cast<char32_t>(ch));
    return code >= 0x20 ? std::string(1, static_cast<char>(code)) : std::string{};
}

int packed_pc_codes(std::string_view codes) {
    if (codes.empty()) return -1;
    const auto first = static_cast<std::uint8_t>(codes[0]);
    if (first == 0 && codes.size() > 1) return 256 + static_cast<std::uint8_t>(codes[1]);
    return first;
}

}  // namespace kel
