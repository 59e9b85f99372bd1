/*
 * Runs a terminal's input bytes through a state machine that yields PC key codes, and separately
 * maps PC text attributes to terminal colours. Each byte goes to feed(), whose state says whether
 * it stands alone or continues an escape sequence or UTF-8 character. A completed sequence passes
 * through the finish functions and scan tables into the decoder's key queue, from which the caller
 * takes codes. Since a held Esc may be a key or the start of a sequence, the caller must call
 * flush() when input pauses. The colour functions keep no state between calls.
 */
#include "frontends/terminal/terminal_codes.h"

#include <vector>

#include "base/cp866.h"
#include "console/colors.h"
#include "console/keys.h"
#include "console/palette.h"

namespace kel {

namespace {

// PC scan codes of the keys a terminal reports by escape sequences, plain
// and with Ctrl or Alt held (Shift leaves these keys as they are).
struct EditKey {
    std::uint8_t plain, ctrl, alt;
};
constexpr EditKey key_up{72, 141, 152};
constexpr EditKey key_down{80, 145, 160};
constexpr EditKey key_left{75, 115, 155};
constexpr EditKey key_right{77, 116, 157};
constexpr EditKey key_home{71, 119, 151};
constexpr EditKey key_end{79, 117, 159};
constexpr EditKey key_pgup{73, 132, 153};
constexpr EditKey key_pgdn{81, 118, 161};
constexpr EditKey key_ins{82, 146, 162};
constexpr EditKey key_del{83, 147, 163};

// Modifier bits as xterm encodes them in a sequence's parameter (the
// parameter is 1 + the bits).
constexpr int mod_shift = 1;
constexpr int mod_alt = 2;
constexpr int mod_ctrl = 4;

// Ctrl is tested before Alt, so with both held the Ctrl code is given. Shift alone falls through
// to the plain code.
std::uint8_t edit_scan(const EditKey& k, int mods) {
    if (mods & mod_ctrl) return k.ctrl;
    if (mods & mod_alt) return k.alt;
    return k.plain;
}

// F1..F12, n = 1..12.
std::uint8_t function_scan(int n, int mods) {
    if (n <= 10) {
        // F1 to F10 have consecutive codes within each modifier group, so the base is the code of
        // F1: Ctrl+F3 gives 94 + 3 - 1 = 96.
        const int base = (mods & mod_ctrl) ? 94 : (mods & mod_alt) ? 104 : (mods & mod_shift) ? 84 : scan_f1;
        return static_cast<std::uint8_t>(base + n - 1);
    }
    // F11 and F12 lie outside those runs and have bases of their own, counted from 11: Alt+F12
    // gives 139 + 12 - 11 = 140.
    const int base = (mods & mod_ctrl) ? 137 : (mods & mod_alt) ? 139 : (mods & mod_shift) ? 135 : 133;
    return static_cast<std::uint8_t>(base + n - 11);
}

// The numbers of a sequence's parameters ("1;5" gives 1 and 5); missing
// ones read as 0.
std::vector<int> parameter_numbers(const std::string& params) {
    // The list starts with one zero, so it is never empty and callers may read nums[0] even when
    // the sequence had no parameters.
    std::vector<int> out{0};
    for (char c : params) {
        if (c == ';') {
            out.push_back(0);
        } else if (c >= '0' && c <= '9') {
            // Digits are ignored once the number reaches 10000, which keeps it below 100000 and so
            // prevents int overflow on a long run of digits.
            if (out.back() < 10000) out.back() = out.back() * 10 + (c - '0');
        }
    }
    return out;
}

// An absent or zero parameter means no modifiers. For "1;5" and index 1 the value is 5, and 5 - 1
// = 4 is Ctrl; bits above the three known ones are masked off.
int modifiers_of(const std::vector<int>& nums, std::size_t index) {
    if (index >= nums.size() || nums[index] < 1) return 0;
    return (nums[index] - 1) & 7;
}

// The letter keys of a cursor or function key, shared by CSI and SS3.
// Returns the scan code, 0 when the letter is not one.
std::uint8_t letter_key_scan(std::uint8_t final_byte, int mods) {
    switch (final_byte) {
        case 'A': return edit_scan(key_up, mods);
        case 'B': return edit_scan(key_down, mods);
        case 'C': return edit_scan(key_right, mods);
        case 'D': return edit_scan(key_left, mods);
        case 'H': return edit_scan(key_home, mods);
        case 'F': return edit_scan(key_end, mods);
        case 'P': return function_scan(1, mods);
        case 'Q': return function_scan(2, mods);
        case 'R': return function_scan(3, mods);
        case 'S': return function_scan(4, mods);
        default: return 0;
    }
}

// The keys of the vt220 numbered form, CSI n ~.
std::uint8_t tilde_key_scan(int n, int mods) {
    switch (n) {
        case 1: case 7: return edit_scan(key_home, mods);
        case 2: return edit_scan(key_ins, mods);
        case 3: return edit_scan(key_del, mods);
        case 4: case 8: return edit_scan(key_end, mods);
        case 5: return edit_scan(key_pgup, mods);
        case 6: return edit_scan(key_pgdn, mods);
        // The numbering skips 16 and 22, so the offset grows by one after each gap: 15 is F5, 17
        // is F6, 21 is F10 and 23 is F11.
        case 11: case 12: case 13: case 14: case 15: return function_scan(n - 10, mods);
        case 17: case 18: case 19: case 20: case 21: return function_scan(n - 11, mods);
        case 23: case 24: return function_scan(n - 12, mods);
        default: return 0;
    }
}

// The code page 866 byte a typed character stands for, or -1.
int typed_code(char32_t u) {
    if (u < 0x80) return -1;  // a multi-byte form of an ASCII code is not a key
    int c = cp866_of_typed(u);
    if (c >= 0) return c;
    // The PC's picture glyphs of the control codes, pasted back.
    for (int i = 1; i < 32; ++i)
        if (cp866_glyphs[i] == u) return i;
    // Code 127 also has a picture glyph but lies outside the loop's range of 1 to 31.
    if (cp866_glyphs[127] == u) return 127;
    return -1;
}

// Parameter bytes are stored only up to this length. The finish functions take a full buffer as
// possibly cut short and discard the sequence, so at most 31 bytes are usable.
constexpr std::size_t max_sequence = 32;

}  // namespace

// Wherever a byte is handed on to ground(), state_ is set to ground first, because ground()
// changes the state only when the byte starts something longer.
void KeyDecoder::feed(std::uint8_t b) {
    switch (state_) {
        case State::ground:
            ground(b);
            return;
        case State::escape:
            if (b == '[') {
                params_.clear();
                state_ = State::csi;
            } else if (b == 'O') {
                params_.clear();
                state_ = State::ss3;
            } else if (b == key_esc) {
                // The state stays at escape, so only the first Esc is released and the second is
                // still held.
                emit(key_esc);  // Esc pressed twice: the second may start a key of its own
            } else if (b == 127 || b == key_backspace) {
                emit_extended(14);  // Alt+Backspace
                state_ = State::ground;
            } else if (b == key_enter) {
                emit_extended(28);  // Alt+Enter
                state_ = State::ground;
            } else if (b >= 0xC2 && b <= 0xF4) {
                state_ = State::ground;
                ground(b);
                // This must come after ground(), which clears the flag. The lead byte has just
                // moved the decoder to the utf8 state, and the flag tells finish_utf8() that an
                // Esc came before the character.
                utf8_after_escape_ = true;
            } else if (std::uint8_t scan = b < 0x80 ? alt_scan_code(b) : 0) {
                emit_extended(scan);
                state_ = State::ground;
            } else {
                // No Alt key matches, so the Esc counts as a key of its own and the byte is
                // decoded afresh.
                emit(key_esc);
                state_ = State::ground;
                ground(b);
            }
            return;
        case State::csi:
            if (b == '[' && params_.empty()) {
                state_ = State::csi_linux;
            } else if (b >= 0x20 && b <= 0x3F) {
                // Bytes past the limit are still consumed, so an overlong sequence is swallowed up
                // to its final byte and does not spill out as typed characters.
                if (params_.size() < max_sequence) params_.push_back(static_cast<char>(b));
            } else if (b >= 0x40 && b <= 0x7E) {
                state_ = State::ground;
                finish_csi(b);
            } else {
                // Not a sequence after all: what was held is dropped.
                state_ = State::ground;
                // The byte that broke the sequence is still decoded, so an Esc here starts a new
                // sequence.
                ground(b);
            }
            return;
        case State::csi_linux:
            state_ = State::ground;
            // The Linux console sends F1 to F5 as Esc [ [ A to E, with no modifier. Any other byte
            // ends the sequence without a key.
            if (b >= 'A' && b <= 'E') emit_extended(function_scan(b - 'A' + 1, 0));
            return;
        case State::ss3:
            if ((b >= '0' && b <= '9') || b == ';') {
                if (params_.size() < max_sequence) params_.push_back(static_cast<char>(b));
            } else if (b >= 0x40 && b <= 0x7E) {
                state_ = State::ground;
                finish_ss3(b);
            } else {
                state_ = State::ground;
                ground(b);
            }
            return;
        case State::utf8:
            if ((b & 0xC0) == 0x80) {
                // Each continuation byte adds six bits: D0 96 starts with 0x10 and becomes 0x10 <<
                // 6 | 0x16 = 0x416.
                code_point_ = (code_point_ << 6) | (b & 0x3F);
                if (--utf8_left_ == 0) {
                    state_ = State::ground;
                    finish_utf8();
                }
            } else {
                // A broken character: it is dropped and the byte starts afresh.
                if (utf8_after_escape_) emit(key_esc);
                utf8_after_escape_ = false;
                state_ = State::ground;
                ground(b);
            }
            return;
    }
}

void KeyDecoder::ground(std::uint8_t b) {
    utf8_after_escape_ = false;
    if (b == key_esc) {
        // Nothing is emitted yet; the next byte or flush() decides what this Esc was.
        state_ = State::escape;
    } else if (b == 0) {
        emit_extended(3);  // Ctrl+@ on the PC
    } else if (b == 127) {
        emit(key_backspace);  // the Backspace of most terminals
    } else if (b == 10) {
        emit(key_enter);
    } else if (b < 0x80) {
        emit(b);
    } else if (b >= 0xC2 && b <= 0xDF) {
        // The mask keeps the lead byte's payload bits, and utf8_left_ counts the continuation
        // bytes still to come.
        code_point_ = b & 0x1F;
        utf8_left_ = 1;
        state_ = State::utf8;
    } else if (b >= 0xE0 && b <= 0xEF) {
        code_point_ = b & 0x0F;
        utf8_left_ = 2;
        state_ = State::utf8;
    } else if (b >= 0xF0 && b <= 0xF4) {
        code_point_ = b & 0x07;
        utf8_left_ = 3;
        state_ = State::utf8;
    }
    // Any other byte is not the start of a character and is dropped.
}

void KeyDecoder::finish_csi(std::uint8_t final_byte) {
    if (params_.size() >= max_sequence) return;
    const auto nums = parameter_numbers(params_);
    if (!params_.empty() && (params_[0] < '0' || params_[0] > ';')) return;  // private forms
    std::uint8_t scan = 0;
    switch (final_byte) {
        case '~':
            // The first number names the key and the second the modifiers: "3;5~" is Delete with
            // Ctrl, scan code 147.
            scan = tilde_key_scan(nums[0], modifiers_of(nums, 1));
            break;
        case '^':  // rxvt: Ctrl held
            scan = tilde_key_scan(nums[0], mod_ctrl);
            break;
        case '$':  // rxvt: Shift held
            scan = tilde_key_scan(nums[0], mod_shift);
            break;
        case '@':  // rxvt: Ctrl and Shift held
            // Both scan functions test Ctrl before Shift, so this gives the same code as '^'.
            scan = tilde_key_scan(nums[0], mod_ctrl | mod_shift);
            break;
        case 'Z':
            scan = 15;  // Shift+Tab
            break;
        // rxvt sends lower-case letters for Shift with an arrow, and Shift leaves these scan codes
        // unchanged.
        case 'a': scan = key_up.plain; break;
        case 'b': scan = key_down.plain; break;
        case 'c': scan = key_right.plain; break;
        case 'd': scan = key_left.plain; break;
        default:
            scan = letter_key_scan(final_byte, modifiers_of(nums, 1));
            break;
    }
    if (scan) emit_extended(scan);
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte) {
    if (params_.size() >= max_sequence) return;
    // The numeric keypad in application mode sends its own characters.
    if (final_byte >= 'p' && final_byte <= 'y') {
        // The letters run in step with the digits, so 'r' gives '2'.
        emit(static_cast<std::uint8_t>('0' + final_byte - 'p'));
        return;
    }
    switch (final_byte) {
        case 'M': emit(key_enter); return;
        case 'j': emit('*'); return;
        case 'k': emit('+'); return;
        case 'l': emit(','); return;
        case 'm': emit('-'); return;
        case 'n': emit('.'); return;
        case 'o': emit('/'); return;
        case 'X': emit('='); return;
        case 'a': emit_extended(key_up.ctrl); return;  // rxvt: Ctrl+arrows
        case 'b': emit_extended(key_down.ctrl); return;
        case 'c': emit_extended(key_right.ctrl); return;
        case 'd': emit_extended(key_left.ctrl); return;
        default: break;
    }
    // Some terminals put the modifier straight after SS3 ("\eO5P").
    const auto nums = parameter_numbers(params_);
    // With a single number, that number is the modifier: "5" before P gives Ctrl+F1. With two, as
    // in "1;5", the second is used.
    const int mods = nums.size() > 1 ? modifiers_of(nums, 1) : modifiers_of(nums, 0);
    if (std::uint8_t scan = letter_key_scan(final_byte, mods)) emit_extended(scan);
}

void KeyDecoder::finish_utf8() {
    const bool alt = utf8_after_escape_;
    // Cleared before any return, so that the Esc cannot attach itself to a later character.
    utf8_after_escape_ = false;
    if (alt) {
        if (std::uint8_t scan = alt_scan_code(code_point_)) {
            emit_extended(scan);
            return;
        }
        // The character has no Alt code, so Esc and the character come out as two separate keys.
        emit(key_esc);
    }
    int c = typed_code(code_point_);
    // A character with no code page 866 byte gives no key.
    if (c >= 0) emit(static_cast<std::uint8_t>(c));
}

void KeyDecoder::flush() {
    switch (state_) {
        case State::ground:
            break;
        case State::escape:
            emit(key_esc);
            break;
        case State::csi:
            if (params_.empty()) emit_extended(alt_scan_code('['));
            break;
        case State::ss3:
            if (params_.empty()) emit_extended(alt_scan_code('o'));
            break;
        case State::csi_linux:
            break;
        case State::utf8:
            // The unfinished character is lost, but the Esc typed before it is kept as a key.
            if (utf8_after_escape_) emit(key_esc);
            break;
    }
    // Keys already decoded stay in the queue, unlike in reset(). The code point and byte count
    // need no clearing, since ground() sets both whenever it enters the utf8 state.
    state_ = State::ground;
    utf8_after_escape_ = false;
    params_.clear();
}

void KeyDecoder::reset() {
    state_ = State::ground;
    utf8_after_escape_ = false;
    params_.clear();
    keys_.clear();
}

std::string decode_keys(std::string_view bytes) {
    // Taken as they come, so that the keyboard buffer never fills.
    KeyDecoder d;
    std::string out;
    for (char c : bytes) {
        d.feed(static_cast<std::uint8_t>(c));
        while (d.has_key()) out.push_back(static_cast<char>(d.next_key()));
    }
    // Without this an Esc at the end of the input would stay held and be missing from the result.
    d.flush();
    while (d.has_key()) out.push_back(static_cast<char>(d.next_key()));
    return out;
}

int nearest_xterm256(std::uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    constexpr int cube[6] = {0, 95, 135, 175, 215, 255};
    auto distance = [&](int cr, int cg, int cb) {
        return (r - cr) * (r - cr) + (g - cg) * (g - cg) + (b - cb) * (b - cb);
    };
    int best = 16;
    int best_distance = distance(0, 0, 0);
    for (int i = 16; i < 256; ++i) {
        int d;
        if (i < 232) {
            const int n = i - 16;
            // The cube index is 16 + 36 * red + 6 * green + blue, with levels 0 to 5. For 196, n
            // is 180, giving levels 5, 0, 0 and the colour (255, 0, 0).
            d = distance(cube[n / 36], cube[(n / 6) % 6], cube[n % 6]);
        } else {
            const int v = 8 + 10 * (i - 232);
            d = distance(v, v, v);
        }
        // The strict comparison keeps the lowest index on a tie, so a colour found in both cube
        // and grey ramp resolves to the cube.
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

CellStyle cell_style(std::uint8_t attr, ColourDepth depth) {
    const int fg = attr & 15;
    // Only three bits are background, as the top bit is blink: attribute 0x9E is foreground 14 on
    // background 1, blinking.
    const int bg = (attr >> 4) & 7;
    CellStyle s;
    s.blink = (attr & 0x80) != 0;
    switch (depth) {
        case ColourDepth::full:
            s.fg = nearest_xterm256(vga_palette[fg]);
            s.bg = nearest_xterm256(vga_palette[bg]);
            break;
        case ColourDepth::sixteen:
            // The low three bits go through the table because PC and ANSI number the hues
            // differently; bit 3 then adds 8 to reach the bright half.
            s.fg = dos_ansi_color[fg & 7] + (fg & 8);
            s.bg = dos_ansi_color[bg];
            break;
        case ColourDepth::eight:
            s.fg = dos_ansi_color[fg & 7];
            s.bg = dos_ansi_color[bg];
            // With only eight colours, bold stands in for the intensity bit.
            s.bold = (fg & 8) != 0;
            break;
        case ColourDepth::none:
            s.fg = 7;
            s.bg = 0;
            s.bold = (fg & 8) != 0;
            // Without colours, any background other than 0 is shown as reverse video, so 0x70 is
            // reversed and 0x07 is not.
            s.reverse = bg != 0;
            break;
    }
    return s;
}

}  // namespace kel
