#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "console/toolkit.h"

namespace kel {

namespace {

constexpr char spinner[4] = {'/', '-', '\\', '|'};

// The loop both fields share. accept() says whether a typed code joins the
// text; numeric fields take the scan code of an extended key as a typed
// character, text fields let it arrive as the next key.
template <typename Accept>
void run_field(int col, int row, int width, std::string& text, bool scan_as_char, Accept accept) {
    text.clear();
    int phase = 0;
    const int end = col + width;
    for (;;) {
        int cur = col + static_cast<int>(text.size());
        if (cur < end)
            put_char_at(cur, row, static_cast<std::uint8_t>(spinner[phase]));
        else
            goto_xy(cur, row);
        phase = (phase + 1) & 3;
        // A round: 15 ticks of 3 ms, then a look at the keyboard. Rounds
        // that a player on a virtual clock lets pass at once before it turn
        // the spinner as far as they would have, and the round after them
        // shows its step.
        long passed = 0;
        const KeyPoll poll = look_after_rounds(3000, 15, passed);
        if (passed > 0) {
            phase = static_cast<int>((phase + passed - 1) & 3);
            if (cur < end)
                put_char_at(cur, row, static_cast<std::uint8_t>(spinner[phase]));
            else
                goto_xy(cur, row);
            phase = (phase + 1) & 3;
        }
        end_if_gone(poll.end_signal);
        if (!poll.waiting) continue;
        std::uint8_t k = read_key();
        if (k == 0) {
            if (!scan_as_char) continue;
            k = read_key();
        } else {
            goto_xy(cur, row);
            if (k == key_enter) {
                if (cur < end) put_char(' ');
                return;
            }
            if (k == key_esc) {
                text.clear();
                if (cur < end) put_char(' ');
                return;
            }
            if (k == key_backspace) {
                if (cur > col) {
                    text.pop_back();
                    if (cur < end) put_char(' ');
                }
                continue;
            }
        }
        cur = col + static_cast<int>(text.size());
        if (cur <= end - 1 && accept(k)) {
            goto_xy(cur, row);
            put_char(k);
            text.push_back(static_cast<char>(k));
        }
    }
}

}  // namespace

void input_number(std::uint8_t col, std::uint8_t row, std::uint8_t width, std::int32_t& result) {
    std::string text;
    run_field(col, row, width, text, true, [](std::uint8_t k) { return k >= '0' && k <= '9'; });
    if (text.empty()) {
        result = -1;
        return;
    }
    // The widest numeric field holds six digits; longer strings saturate.
    long long v = 0;
    for (char c : text) {
        v = v * 10 + (c - '0');
        if (v > 2147483647LL) v = 2147483647LL;
    }
    result = static_cast<std::int32_t>(v);
}

void input_number(std::uint8_t col, std::uint8_t row, std::uint8_t width, Quantity& result) {
    std::int32_t typed = 0;
    input_number(col, row, width, typed);
    result = typed;
}

void input_text(std::uint8_t col, std::uint8_t row, std::uint8_t width, std::string& result) {
    std::string text;
    result.clear();
    run_field(col, row, width, text, false, text_field_takes);
    result = text;
}

std::string read_console_line() {
    std::string line;
    // A line longer than the room left on its row runs on at the start of
    // the next one, over whatever the screen holds there: that echo is where
    // the player's typing took it, not one of the game's writes.
    const int start_row = console().row;
    for (;;) {
        std::uint8_t k = read_key();
        if (k == 0) {
            read_key();  // extended keys have no place in a typed line
            continue;
        }
        if (k == key_enter) {
            write_ln();
            return line;
        }
        if (k == key_backspace) {
            if (!line.empty()) {
                line.pop_back();
                write_str("\b \b");
            }
            continue;
        }
        if (k == key_esc) {
            while (!line.empty()) {
                line.pop_back();
                write_str("\b \b");
            }
            continue;
        }
        if (k < 32 || line.size() >= 127) continue;
        line.push_back(static_cast<char>(k));
        if (console().row == start_row) {
            put_char(k);
        } else {
            const CellTraceSuspended run_on;
            put_char(k);
        }
    }
}

}  // namespace kel
