// The PC keyboard's table: for every key without a character, and the
// character keys that Ctrl and Alt change, the codes the PC's BIOS gives,
// stated here number by number (the front ends' tests compare with the
// table, this one compares the table with the PC).
#include <gtest/gtest.h>

#include <string>

#include "console/pc_keyboard.h"

namespace kel {
namespace {

// An extended key's codes: a 0, then the scan code. The braces keep the zero byte, which would end
// a C string, and the cast lets codes above 127, such as 148, into a char.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }
// A key with a single code: a count of one and the byte itself.
std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

TEST(PcKeyboard, KeysWithoutCharacterGiveTheBiosCodes) {
    struct Case {
        PcKey key;
        // The expected codes with no modifier and with each one alone; combinations are checked
        // against these same columns.
        std::string plain, shift, ctrl, alt;
    };
    const Case cases[] = {
        {PcKey::escape, byte(27), byte(27), byte(27), ext(1)},
        {PcKey::enter, byte(13), byte(13), byte(10), ext(28)},
        {PcKey::backspace, byte(8), byte(8), byte(127), ext(14)},
        {PcKey::tab, byte(9), ext(15), ext(148), ext(165)},
        {PcKey::f1, ext(59), ext(84), ext(94), ext(104)},
        {PcKey::f2, ext(60), ext(85), ext(95), ext(105)},
        {PcKey::f3, ext(61), ext(86), ext(96), ext(106)},
        {PcKey::f4, ext(62), ext(87), ext(97), ext(107)},
        {PcKey::f5, ext(63), ext(88), ext(98), ext(108)},
        {PcKey::f6, ext(64), ext(89), ext(99), ext(109)},
        {PcKey::f7, ext(65), ext(90), ext(100), ext(110)},
        {PcKey::f8, ext(66), ext(91), ext(101), ext(111)},
        {PcKey::f9, ext(67), ext(92), ext(102), ext(112)},
        {PcKey::f10, ext(68), ext(93), ext(103), ext(113)},
        {PcKey::f11, ext(133), ext(135), ext(137), ext(139)},
        {PcKey::f12, ext(134), ext(136), ext(138), ext(140)},
        {PcKey::up, ext(72), ext(72), ext(141), ext(152)},
        {PcKey::down, ext(80), ext(80), ext(145), ext(160)},
        {PcKey::left, ext(75), ext(75), ext(115), ext(155)},
        {PcKey::right, ext(77), ext(77), ext(116), ext(157)},
        {PcKey::home, ext(71), ext(71), ext(119), ext(151)},
        {PcKey::end, ext(79), ext(79), ext(117), ext(159)},
        {PcKey::page_up, ext(73), ext(73), ext(132), ext(153)},
        {PcKey::page_down, ext(81), ext(81), ext(118), ext(161)},
        {PcKey::insert, ext(82), ext(82), ext(146), ext(162)},
        {PcKey::del, ext(83), ext(83), ext(147), ext(163)},
    };
    for (const auto& c : cases) {
        // The name is taken from the key under test, so it both labels a failure and feeds the
        // lookups back.
        const auto name = pc_key_name(c.key);
        EXPECT_EQ(pc_key_codes(c.key, 0), c.plain) << name;
        EXPECT_EQ(pc_key_codes(c.key, pc_shift), c.shift) << name;
        EXPECT_EQ(pc_key_codes(c.key, pc_ctrl), c.ctrl) << name;
        EXPECT_EQ(pc_key_codes(c.key, pc_alt), c.alt) << name;
        // Ctrl counts before Alt, Alt before Shift.
        EXPECT_EQ(pc_key_codes(c.key, pc_ctrl | pc_alt | pc_shift), c.ctrl) << name;
        // For Tab this must give the 165 of Alt and not the 15 of Shift.
        EXPECT_EQ(pc_key_codes(c.key, pc_alt | pc_shift), c.alt) << name;
        // The name leads back to the key, and names the same codes.
        EXPECT_EQ(pc_key_named(name), c.key) << name;
        // Asking by name must end in the same codes as asking by key, or a caller using names
        // would get another keyboard.
        EXPECT_EQ(pc_codes_of_key_name(name, pc_alt), c.alt) << name;
    }
    // Names must match in full: a short form finds no key, and neither does an empty name.
    EXPECT_EQ(pc_key_named("Esc"), std::nullopt);
    EXPECT_EQ(pc_key_named(""), std::nullopt);
}

TEST(PcKeyboard, CharacterKeysWithCtrlOrAlt) {
    struct Case {
        const char* what;
        char32_t ch;
        unsigned mods;
        // Empty means that the table has no codes for the combination.
        std::string codes;
    };
    // Alt gives 0 and the scan code of the key, so q and Q are both 16. Ctrl with a letter gives
    // its place in the alphabet, from 1 for A to 26 for Z. A Russian letter is first taken to its
    // Latin key: й stands on Q, the 17th letter, so Ctrl gives 17.
    const Case cases[] = {
        {"Alt+Q", 'q', pc_alt, ext(16)},
        {"Alt+Shift+Q", 'Q', pc_alt | pc_shift, ext(16)},
        {"Alt+P", 'p', pc_alt, ext(25)},
        {"Alt+A", 'a', pc_alt, ext(30)},
        {"Alt+L", 'l', pc_alt, ext(38)},
        {"Alt+Z", 'z', pc_alt, ext(44)},
        {"Alt+B", 'b', pc_alt, ext(48)},
        {"Alt+M", 'm', pc_alt, ext(50)},
        {"Alt+[", '[', pc_alt, ext(26)},
        {"Alt+;", ';', pc_alt, ext(39)},
        {"Alt+`", '`', pc_alt, ext(41)},
        {"Alt+\\", '\\', pc_alt, ext(43)},
        {"Alt+/", '/', pc_alt, ext(53)},
        {"Alt+1", '1', pc_alt, ext(120)},
        {"Alt+0", '0', pc_alt, ext(129)},
        {"Alt+-", '-', pc_alt, ext(130)},
        {"Alt+=", '=', pc_alt, ext(131)},
        // The Russian layout's letters are the keys they stand on.
        {"Alt+й is Alt+Q", U'й', pc_alt, ext(16)},
        {"Alt+Ь is Alt+M", U'Ь', pc_alt, ext(50)},
        {"Alt+ё is Alt+`", U'ё', pc_alt, ext(41)},
        {"Alt+Ё is Alt+`", U'Ё', pc_alt, ext(41)},
        {"Alt+ю is Alt+.", U'ю', pc_alt, ext(52)},
        {"Ctrl+A", 'a', pc_ctrl, byte(1)},
        {"Ctrl+Shift+Z", 'Z', pc_ctrl | pc_shift, byte(26)},
        {"Ctrl+M", 'm', pc_ctrl, byte(13)},
        {"Ctrl+[", '[', pc_ctrl, byte(27)},
        {"Ctrl+\\", '\\', pc_ctrl, byte(28)},
        {"Ctrl+]", ']', pc_ctrl, byte(29)},
        {"Ctrl+2 is Ctrl+@", '2', pc_ctrl, ext(3)},
        {"Ctrl+6 is Ctrl+^", '6', pc_ctrl, byte(30)},
        {"Ctrl+- is Ctrl+_", '-', pc_ctrl, byte(31)},
        {"Ctrl+й is Ctrl+Q", U'й', pc_ctrl, byte(17)},
        {"Ctrl+Alt+A counts Ctrl", 'a', pc_ctrl | pc_alt, byte(1)},
        // What the PC gives nothing for.
        {"Ctrl+1", '1', pc_ctrl, ""},
        {"Ctrl+;", ';', pc_ctrl, ""},
        {"Alt+space", ' ', pc_alt, ""},
        {"Alt+№", U'№', pc_alt, ""},
        // Alone or with Shift a character key types its character as text.
        {"q alone", 'q', 0, ""},
        {"Shift+Q", 'Q', pc_shift, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pc_char_codes(c.ch, c.mods), c.codes) << c.what;
    // Asked directly, the scan code comes without the leading 0: Я stands on the Z key, hence 44
    // as for Alt+Z above. A character without such a key gives 0.
    EXPECT_EQ(alt_scan_code(U'Я'), 44);
    EXPECT_EQ(alt_scan_code(U'№'), 0);
}

// The page names its keys by name or by character.
TEST(PcKeyboard, KeysNamedAsThePageNamesThem) {
    struct Case {
        const char* name;
        unsigned mods;
        std::string codes;
        // The same codes as one number: a single byte stays as it is, an extended key is 256 plus
        // its scan code, so Alt+Escape is 256 + 1 = 257, and no codes at all are -1.
        int packed;
    };
    // Here a plain character gives its code page 866 byte, where pc_char_codes gives nothing for
    // it. A modifier pressed alone, an unknown name, a character outside the code page and a
    // broken UTF-8 sequence all give no codes.
    const Case cases[] = {
        {"Escape", pc_alt, ext(1), 257},
        {"Enter", pc_ctrl, byte(10), 10},
        {"Backspace", pc_ctrl, byte(127), 127},
        {"F1", 0, ext(59), 256 + 59},
        {"q", pc_alt, ext(16), 256 + 16},
        {"й", pc_alt, ext(16), 256 + 16},
        {"c", pc_ctrl, byte(3), 3},
        {"q", 0, "q", 'q'},
        {"Q", pc_shift, "Q", 'Q'},
        {"я", 0, "\xEF", 0xEF},
        {"ё", 0, "\xA5", 0xA5},  // typed as е, as everywhere
        {" ", 0, " ", ' '},
        {"€", 0, "", -1},
        {"Unidentified", 0, "", -1},
        {"Shift", pc_shift, "", -1},
        {"", 0, "", -1},
        {"\xD0", 0, "", -1},  // a cut-off character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc_codes_of_key_name(c.name, c.mods), c.codes) << c.name;
        // Bytes above 127 must pack as positive numbers, я as 239, so that they cannot be mistaken
        // for the -1 of no key.
        EXPECT_EQ(packed_pc_codes(pc_codes_of_key_name(c.name, c.mods)), c.packed) << c.name;
    }
}

}  // namespace
}  // namespace kel
