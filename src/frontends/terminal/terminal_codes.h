// The pure half of the terminal backend: turning the bytes a terminal
// sends into the codes a PC keyboard gives, and the PC's 16 text colours
// into what a terminal can show. Kept apart from ncurses so that both can
// be checked in-process.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/keyboard_buffer.h"
#include "console/pc_keyboard.h"

namespace kel {

// Turns the byte stream of a terminal into PC key codes: plain keys as one
// byte (code page 866 for the Cyrillic letters typed in UTF-8), extended
// keys as 0 followed by the PC scan code. Escape sequences are decoded for
// the usual families (xterm, vt220, rxvt, the Linux console, screen and
// tmux), with or without the keypad's application mode; unknown sequences
// are swallowed whole rather than typed as letters.
//
// A lone Esc cannot be told from the start of a sequence until a moment
// has passed with nothing after it: the decoder then reports pending(),
// and the caller calls flush() once that moment is over.
class KeyDecoder {
public:
    void feed(std::uint8_t byte);
    void feed(std::string_view bytes) {
        for (char c : bytes) feed(static_cast<std::uint8_t>(c));
    }
    // Bytes held that may still become part of a longer key.
    bool pending() const { return state_ != State::ground; }
    // Nothing more is coming: a held Esc is the Esc key, two are Alt+Esc,
    // Esc [ and Esc O are Alt+[ and Alt+O, a cut-off sequence or character
    // is dropped.
    void flush();
    // Forgets everything held and decoded (keys typed while the game could
    // not be seen).
    void reset();
    // A terminal of an 8-bit character set (a KOI8-R or CP866 locale): the
    // letter each byte 128-255 stands for (0 for none), in place of UTF-8.
    void set_upper_half(const std::array<char32_t, 128>& letters) {
        upper_ = letters;
        eight_bit_ = true;
    }

    // Keys wait as in the PC's keyboard buffer (15 keys; the rest of a
    // burst is dropped).
    bool has_key() const { return !keys_.empty(); }
    std::uint8_t next_key() { return keys_.take(); }
    // The codes waiting (an extended key gives two).
    std::size_t keys_ready() const { return keys_.codes(); }

private:
    enum class State { ground, escape, escape_escape, csi, csi_linux, ss3, utf8 };
    void ground(std::uint8_t b);
    void finish_csi(std::uint8_t final_byte);
    void finish_ss3(std::uint8_t final_byte);
    void finish_utf8();
    void emit(std::uint8_t code) { keys_.push(code); }
    void emit_extended(std::uint8_t scan) { keys_.push_extended(scan); }
    void emit_key(PcKey key, unsigned mods) { keys_.push_codes(pc_key_codes(key, mods)); }

    void letter(char32_t code_point, bool alt);
    bool eight_bit_ = false;
    std::array<char32_t, 128> upper_{};
    State state_ = State::ground;
    std::string params_;
    char32_t code_point_ = 0;
    int utf8_left_ = 0;
    bool utf8_after_escape_ = false;
    KeyboardBuffer keys_;
};

// All bytes decoded as if nothing more followed them (for the tests: a
// byte string in, the PC codes out).
std::string decode_keys(std::string_view bytes);

// The xterm-256 colour (16..255: the colour cube and the grey ramp, whose
// values do not depend on the terminal's theme) nearest to an RGB value.
int nearest_xterm256(std::uint32_t rgb);

// How well the terminal shows colours.
enum class ColourDepth { none, eight, sixteen, full };

// What a cell's PC attribute becomes on the terminal: foreground and
// background colour numbers of the terminal, and the extra renditions.
struct CellStyle {
    int fg = 7;
    int bg = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};
CellStyle cell_style(std::uint8_t attr, ColourDepth depth);

}  // namespace kel
