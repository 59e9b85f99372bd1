#include "frontends/terminal/terminal_codes.h"

#include <optional>
#include <vector>

#include "base/cp866.h"
#include "console/colors.h"
#include "console/keys.h"
#include "console/palette.h"

namespace kel {

namespace {

// Modifier bits as xterm encodes them in a sequence's parameter (the
// parameter is 1 + the bits).
constexpr int mod_shift = 1;
constexpr int mod_alt = 2;
constexpr int mod_ctrl = 4;

// The PC keyboard's modifiers of xterm's bits.
unsigned pc_mods(int mods) {
    return ((mods & mod_shift) ? pc_shift : 0) | ((mods & mod_alt) ? pc_alt : 0) | ((mods & mod_ctrl) ? pc_ctrl : 0);
}

constexpr PcKey function_keys[] = {PcKey::f1, PcKey::f2, PcKey::f3, PcKey::f4,  PcKey::f5,  PcKey::f6,
                                   PcKey::f7, PcKey::f8, PcKey::f9, PcKey::f10, PcKey::f11, PcKey::f12};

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

// The key of a cursor or function key's letter, shared by CSI and SS3.
std::optional<PcKey> letter_key(std::uint8_t final_byte) {
    switch (final_byte) {
        case 'A': return PcKey::up;
        case 'B': return PcKey::down;
        case 'C': return PcKey::right;
        case 'D': return PcKey::left;
        case 'H': return PcKey::home;
        case 'F': return PcKey::end;
        case 'P': return PcKey::f1;
        case 'Q': return PcKey::f2;
        case 'R': return PcKey::f3;
        case 'S': return PcKey::f4;
        default: return std::nullopt;
    }
}

// The keys of the vt220 numbered form, CSI n ~.
std::optional<PcKey> tilde_key(int n) {
    switch (n) {
        case 1:
        case 7: return PcKey::home;
        case 2: return PcKey::insert;
        case 3: return PcKey::del;
        case 4:
        case 8: return PcKey::end;
        case 5: return PcKey::page_up;
        case 6: return PcKey::page_down;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return function_keys[n - 11];
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return function_keys[n - 12];
        case 23:
        case 24: return function_keys[n - 13];
        default: return std::nullopt;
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

void KeyDecoder::feed(std::uint8_t b) {
    switch (state_) {
        case State::ground: ground(b); return;
        case State::escape:
            if (b == '[') {
                params_.clear();
                state_ = State::csi;
            } else if (b == 'O') {
                params_.clear();
                state_ = State::ss3;
            } else if (b == key_esc) {
                // Alt+Esc, unless more follows: then the first was Esc
                // alone and the second may start a key of its own.
                state_ = State::escape_escape;
            } else if (b == 127 || b == key_backspace) {
                emit_key(PcKey::backspace, pc_alt);
                state_ = State::ground;
            } else if (b == key_enter) {
                emit_key(PcKey::enter, pc_alt);
                state_ = State::ground;
            } else if (eight_bit_ && b >= 0x80) {
                state_ = State::ground;
                letter(upper_[b - 0x80], true);
            } else if (b >= 0xC2 && b <= 0xF4) {
                state_ = State::ground;
                ground(b);
                utf8_after_escape_ = true;
            } else if (std::uint8_t scan = b < 0x80 ? alt_scan_code(b) : 0) {
                emit_extended(scan);
                state_ = State::ground;
            } else {
                emit(key_esc);
                state_ = State::ground;
                ground(b);
            }
            return;
        case State::escape_escape:
            emit(key_esc);
            state_ = State::escape;
            feed(b);
            return;
        case State::csi:
            if (b == '[' && params_.empty()) {
                state_ = State::csi_linux;
            } else if (b >= 0x20 && b <= 0x3F) {
                if (params_.size() < max_sequence) params_.push_back(static_cast<char>(b));
            } else if (b >= 0x40 && b <= 0x7E) {
                state_ = State::ground;
                finish_csi(b);
            } else {
                // Not a sequence after all: what was held is dropped.
                state_ = State::ground;
                ground(b);
            }
            return;
        case State::csi_linux:
            state_ = State::ground;
            if (b >= 'A' && b <= 'E') emit_key(function_keys[b - 'A'], 0);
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
        state_ = State::escape;
    } else if (b == 0) {
        keys_.push_codes(pc_char_codes('2', pc_ctrl));  // Ctrl+@
    } else if (b == 127) {
        // The Backspace of most terminals; others send BS (8) for it, and
        // DEL and BS for Ctrl+Backspace as it pleases them, so both are
        // Backspace here and Ctrl+Backspace cannot be told from it.
        emit_key(PcKey::backspace, 0);
    } else if (b == 10) {
        // Ctrl+J, or Ctrl+Enter where the terminal tells it from Enter (the
        // terminal's line discipline is set to leave Enter's CR alone).
        emit_key(PcKey::enter, pc_ctrl);
    } else if (b < 0x80) {
        emit(b);
    } else if (eight_bit_) {
        letter(upper_[b - 0x80], false);
    } else if (b >= 0xC2 && b <= 0xDF) {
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
    std::optional<PcKey> key;
    int mods = modifiers_of(nums, 1);
    switch (final_byte) {
        case '~': key = tilde_key(nums[0]); break;
        case '^':  // rxvt: Ctrl held
            key = tilde_key(nums[0]);
            mods = mod_ctrl;
            break;
        case '$':  // rxvt: Shift held
            key = tilde_key(nums[0]);
            mods = mod_shift;
            break;
        case '@':  // rxvt: Ctrl and Shift held
            key = tilde_key(nums[0]);
            mods = mod_ctrl | mod_shift;
            break;
        case 'Z':
            key = PcKey::tab;
            mods = mod_shift;
            break;
        // rxvt: Shift and an arrow
        case 'a':
            key = PcKey::up;
            mods = mod_shift;
            break;
        case 'b':
            key = PcKey::down;
            mods = mod_shift;
            break;
        case 'c':
            key = PcKey::right;
            mods = mod_shift;
            break;
        case 'd':
            key = PcKey::left;
            mods = mod_shift;
            break;
        default: key = letter_key(final_byte); break;
    }
    if (key) emit_key(*key, pc_mods(mods));
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte) {
    if (params_.size() >= max_sequence) return;
    // The numeric keypad in application mode sends its own characters.
    if (final_byte >= 'p' && final_byte <= 'y') {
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
        case 'a': emit_key(PcKey::up, pc_ctrl); return;  // rxvt: Ctrl+arrows
        case 'b': emit_key(PcKey::down, pc_ctrl); return;
        case 'c': emit_key(PcKey::right, pc_ctrl); return;
        case 'd': emit_key(PcKey::left, pc_ctrl); return;
        default: break;
    }
    // Some terminals put the modifier straight after SS3 ("\eO5P").
    const auto nums = parameter_numbers(params_);
    const int mods = nums.size() > 1 ? modifiers_of(nums, 1) : modifiers_of(nums, 0);
    if (const auto key = letter_key(final_byte)) emit_key(*key, pc_mods(mods));
}

void KeyDecoder::finish_utf8() {
    const bool alt = utf8_after_escape_;
    utf8_after_escape_ = false;
    letter(code_point_, alt);
}

// A letter typed (with Alt: after an Esc), whatever character set brought it.
void KeyDecoder::letter(char32_t code_point, bool alt) {
    if (code_point == 0) {  // a byte of no letter
        if (alt) emit(key_esc);
        return;
    }
    code_point_ = code_point;
    if (alt) {
        if (std::uint8_t scan = alt_scan_code(code_point_)) {
            emit_extended(scan);
            return;
        }
        emit(key_esc);
    }
    int c = typed_code(code_point_);
    if (c >= 0) emit(static_cast<std::uint8_t>(c));
}

void KeyDecoder::flush() {
    switch (state_) {
        case State::ground: break;
        case State::escape: emit(key_esc); break;
        case State::escape_escape: emit_key(PcKey::escape, pc_alt); break;
        case State::csi:
            if (params_.empty()) emit_extended(alt_scan_code('['));
            break;
        case State::ss3:
            if (params_.empty()) emit_extended(alt_scan_code('o'));
            break;
        case State::csi_linux: break;
        case State::utf8:
            if (utf8_after_escape_) emit(key_esc);
            break;
    }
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
