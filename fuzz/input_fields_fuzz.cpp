// The input fields and the console line input on arbitrary key streams.
// The first byte chooses the field and the way the keys are typed, the
// next three its place and width; the rest are the keys. A field that
// never sees Enter or Esc runs the script dry, which is expected.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/toolkit.h"
#include "fuzz_support.h"
#include "model/game_state.h"

using namespace kel;

namespace {

std::string cells(int col, int row, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c) s += static_cast<char>(console().page.ch(c, row));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int kind = data[0] % 3;
    const bool burst = data[0] & 4;
    const int row = 1 + data[1] % 25;
    const int width = 1 + data[3] % 19;
    const int col = 1 + data[2] % (81 - width);
    const std::string stream(reinterpret_cast<const char*>(data) + 4, size - 4);

    ScriptedBackend keys;
    if (burst)
        keys.type(stream.substr(0, 1)).type_ahead(stream.size() > 1 ? stream.substr(1) : "");
    else
        keys.type(stream, 20000);

    const std::uint8_t last_key_before = 77;
    std::int32_t number = 12345;
    std::string text = "old";
    std::string line;
    auto out = fuzz::play(keys, [&] {
        game.last_key = last_key_before;
        goto_xy(col, row);
        if (kind == 0) input_number(col, row, width, number);
        if (kind == 1) input_text(col, row, width, text);
        if (kind == 2) line = read_console_line();
    });
    fuzz::check(!out.end, "a field ended the program");
    fuzz::check(game.last_key == last_key_before, "a field touched last_key");
    if (!out.returned) return 0;
    // A character written into the last cell of the page scrolls it (as on
    // the PC); the game places no field there, so only the rules above hold.
    if (row == screen_rows && col + width - 1 == screen_cols && kind != 2) return 0;

    if (kind == 0) {
        // -1, or the value of the digits left in the field, the rest blank.
        if (number != -1) {
            fuzz::check(number >= 0, "a negative number other than -1");
            int digits = 0;
            while (digits < width && console().page.ch(col + digits, row) >= '0' &&
                   console().page.ch(col + digits, row) <= '9')
                ++digits;
            fuzz::check(digits >= 1, "a number with no digit shown");
            fuzz::check(cells(col + digits, row, width - digits) == std::string(width - digits, ' '),
                        "something other than blanks behind the digits");
            // Longer than the game's fields: too big a number saturates.
            long long shown = 0;
            for (char c : cells(col, row, digits)) shown = std::min(shown * 10 + (c - '0'), 2147483647LL);
            fuzz::check(shown == number, "the number is not the digits shown");
        }
    } else if (kind == 1) {
        fuzz::check(text.size() <= static_cast<std::size_t>(width), "more characters than the field holds");
        for (unsigned char c : text) fuzz::check(c >= 32 && c <= 239, "a refused code in the text");
        const int n = static_cast<int>(text.size());
        fuzz::check(cells(col, row, n) == text, "the text is not what the field shows");
        if (n > 0)
            fuzz::check(cells(col + n, row, width - n) == std::string(width - n, ' '),
                        "something other than blanks behind the text");
    } else {
        fuzz::check(line.size() <= 127, "a console line longer than 127");
        for (unsigned char c : line) fuzz::check(c >= 32, "a control code in the console line");
        fuzz::check(where_x() == 1, "Enter did not end the console line at column 1");
        if (row < screen_rows && col + static_cast<int>(line.size()) <= screen_cols && line.size() > 0 &&
            stream.find_first_of(std::string("\x08\x1b", 2)) == std::string::npos)
            fuzz::check(cells(col, row, static_cast<int>(line.size())) == line, "the echo differs from the line");
    }
    return 0;
}
