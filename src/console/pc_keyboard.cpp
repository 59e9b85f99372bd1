/*
 * Maps a character to the scan code of its key by folding it to lower case and looking it up in
 * one switch. The Latin and Cyrillic letters that share a key share a case, so the result does not
 * depend on the layout the player has switched on.
 */
#include "console/pc_keyboard.h"

namespace kel {

namespace {

char32_t lower_letter(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // Capital А to Я lie 0x20 below their small letters; Ё lies outside that run and needs its own
    // line.
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
    if (c == 0x0401) return 0x0451;
    return c;
}

}  // namespace

std::uint8_t alt_scan_code(char32_t ch) {
    // Only letters are folded, so a shifted sign such as '{' finds no case and gives 0. 'Q', 'q',
    // 'Й' and 'й' all give 16. The digits run from 120 for '1' to 129 for '0', which comes after
    // '9'.
    switch (lower_letter(ch)) {
        case 'q': case U'й': return 16;
        case 'w': case U'ц': return 17;
        case 'e': case U'у': return 18;
        case 'r': case U'к': return 19;
        case 't': case U'е': return 20;
        case 'y': case U'н': return 21;
        case 'u': case U'г': return 22;
        case 'i': case U'ш': return 23;
        case 'o': case U'щ': return 24;
        case 'p': case U'з': return 25;
        case '[': case U'х': return 26;
        case ']': case U'ъ': return 27;
        case 'a': case U'ф': return 30;
        case 's': case U'ы': return 31;
        case 'd': case U'в': return 32;
        case 'f': case U'а': return 33;
        case 'g': case U'п': return 34;
        case 'h': case U'р': return 35;
        case 'j': case U'о': return 36;
        case 'k': case U'л': return 37;
        case 'l': case U'д': return 38;
        case ';': case U'ж': return 39;
        case '\'': case U'э': return 40;
        case '`': case U'ё': return 41;
        case '\\': return 43;
        case 'z': case U'я': return 44;
        case 'x': case U'ч': return 45;
        case 'c': case U'с': return 46;
        case 'v': case U'м': return 47;
        case 'b': case U'и': return 48;
        case 'n': case U'т': return 49;
        case 'm': case U'ь': return 50;
        case ',': case U'б': return 51;
        case '.': case U'ю': return 52;
        case '/': return 53;
        case '1': return 120;
        case '2': return 121;
        case '3': return 122;
        case '4': return 123;
        case '5': return 124;
        case '6': return 125;
        case '7': return 126;
        case '8': return 127;
        case '9': return 128;
        case '0': return 129;
        case '-': return 130;
        case '=': return 131;
        default: return 0;
    }
}

}  // namespace kel
