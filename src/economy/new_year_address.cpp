#include "economy/new_year_address.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/catalogue.h"
#include "base/decimal.h"
#include "base/file_tap.h"
#include "base/folders.h"
#include "base/program.h"
#include "base/text_file.h"
#include "console/console.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/upkeep.h"

namespace kel {

namespace {

constexpr std::string_view speech_header = "===";

// The neighbours' speech for their attitude. Each block of the file is a
// "===" line, a line with the attitude it is for, and the speech up to the
// next "===". The header that ends a printed speech is swallowed by the
// printing, so the block after a printed one is never picked.
//
// The file is read as lines once for the bytes the file cache gives, and
// each New Year walks from header to header: the address is shown every
// winter and the file is long, while what is printed depends only on the
// bytes and the attitude.
struct SpeechFile {
    struct Line {
        std::string_view text;  // as read_line gives it: cut to max_line
        bool header = false;
        // For a header: the value on the lines after it (as read_int reads
        // it), and the line the reading goes on from.
        bool value_ok = false;
        std::int32_t value = 0;
        std::uint32_t after_value = 0;
    };
    std::shared_ptr<const std::string> bytes;
    std::vector<Line> lines;
    // The first header at or after each line (lines.size() for none).
    std::vector<std::uint32_t> next_header;
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past the line end at pos: CR, then LF, each if there.
std::size_t past_line_end(std::string_view data, std::size_t pos) {
    if (pos < data.size() && data[pos] == '\r') ++pos;
    if (pos < data.size() && data[pos] == '\n') ++pos;
    return pos;
}

SpeechFile lines_of_speeches(std::shared_ptr<const std::string> bytes) {
    SpeechFile f;
    std::string_view data = *bytes;
    if (const auto eof_mark = data.find('\x1a'); eof_mark != std::string_view::npos) data = data.substr(0, eof_mark);
    f.bytes = std::move(bytes);
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < data.size();) {
        std::size_t end = pos;
        while (end < data.size() && data[end] != '\r' && data[end] != '\n') ++end;
        const std::string_view text = data.substr(pos, std::min(end - pos, max_line));
        starts.push_back(pos);
        f.lines.push_back({text, text == speech_header});
        pos = past_line_end(data, end);
    }
    const auto count = static_cast<std::uint32_t>(f.lines.size());
    // A value's word lies on a line of its own partition (only blanks stand
    // between the line's start and the word), so the reading goes on where
    // a line starts.
    const auto line_at = [&](std::size_t pos) {
        return static_cast<std::uint32_t>(std::lower_bound(starts.begin(), starts.end(), pos) - starts.begin());
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        SpeechFile::Line& line = f.lines[i];
        if (!line.header) continue;
        // As read_int: blanks and line ends skipped, a word, the rest of
        // its line skipped; at the end of the file, 0.
        std::size_t pos = i + 1 < count ? starts[i + 1] : data.size();
        while (pos < data.size() && blank(data[pos])) ++pos;
        if (pos >= data.size()) {
            line.value_ok = true;
            line.after_value = count;
            continue;
        }
        const std::size_t word = pos;
        while (pos < data.size() && !blank(data[pos])) ++pos;
        const auto value = parse_signed_decimal(data.substr(word, pos - word));
        while (pos < data.size() && data[pos] != '\r' && data[pos] != '\n') ++pos;
        line.value_ok = value.has_value();
        line.value = value.value_or(0);
        line.after_value = line_at(past_line_end(data, pos));
    }
    f.next_header.assign(count + 1, count);
    for (std::uint32_t i = count; i-- > 0;) f.next_header[i] = f.lines[i].header ? i : f.next_header[i + 1];
    return f;
}

// The files of the editions played on this thread, as lines.
const SpeechFile& held_speeches(std::shared_ptr<const std::string> bytes) {
    thread_local std::vector<SpeechFile> held;
    for (const SpeechFile& f : held)
        if (f.bytes == bytes) return f;
    // Files the file cache no longer gives go first.
    std::erase_if(held, [](const SpeechFile& f) { return f.bytes.use_count() == 1; });
    if (held.size() >= 4) held.erase(held.begin());
    held.push_back(lines_of_speeches(std::move(bytes)));
    return held.back();
}

// The speech as the reader would print it line by line: the lines before
// a header are passed over at once.
void walk_headers(const SpeechFile& f, int& row) {
    const auto count = static_cast<std::uint32_t>(f.lines.size());
    const std::string_view none = "";
    const std::string_view* last = nullptr;  // the last line read, if any
    std::uint32_t i = 0;
    while (i < count) {
        const std::uint32_t h = f.next_header[i];
        if (h == count) {
            last = &f.lines[count - 1].text;
            break;
        }
        const SpeechFile::Line& header = f.lines[h];
        last = &header.text;
        if (!header.value_ok) {
            game.line_buf.assign(*last);
            run_time_error(error_invalid_numeric);
        }
        i = header.after_value;
        if (header.value != game.relations) continue;
        bool at_header = false;
        do {
            ++row;
            last = i < count ? &f.lines[i++].text : &none;
            at_header = *last == speech_header;
            if (!at_header) write_at(43, row, *last);
        } while (!at_header && i < count);
    }
    if (last) game.line_buf.assign(*last);
}

void festive_address(int& row) {
    int error = 0;
    auto bytes = read_file_shared(edition_file("rech.dat"), &error);
    if (!bytes) run_time_error(error);
    ++row;
    write_at(40, row, "Праздничное обращение соседей:"_t);
    walk_headers(held_speeches(std::move(bytes)), row);
}

void gift(int& row) {
    std::int32_t g = 5 * random_below(5);
    if (g == 0) g = 1;
    write_at(40, row, "Дед мороз положил под елку "_t);
    write_count(g, "т конопли."_p);
    game.weed += g;
    row += 2;
}

void father_frost_story(int& row) {
    write_at(35, 6, "Дед мороз нихрена ничего не принес, скурил"_t);
    write_at(35, 7, "всю дурь, сказал \"Ты уже большой, и нехрен"_t);
    write_at(35, 8, "верить в дедов морозов!\", рыгнул на прощание"_t);
    write_at(35, 9, "и свалил на оленях."_t);
    game.weed -= 2;
    // The story sits on fixed rows 6 to 9, so this relies on row being 6 on entry; the status then
    // starts at row 11.
    row += 5;
}

void status_lines(int& row) {
    // Both titles come from update_status(), which shifts the current one into prev_status;
    // calling it again with the same people before this point would hide the change.
    if (game.status != game.prev_status) {
        write_at(40, row, "! Новый статус !!!!!!!"_t);
        ++row;
    }
    write_at(40, row, "Статус вашей тусовки: "_t);
    write_str(shown_text(game.status));
    ++row;
}

void vodka_from_neighbours() {
    if (game.relations >= 90)
        game.bottles += 10;
    else if (game.relations >= 80)
        game.bottles += 5;
    else if (game.relations >= 70)
        game.bottles += 2;
}

void yearly_upkeep() {
    if (game.has_punks == 1) game.weed -= game.punk_upkeep;
    if (game.has_rat_squad == 1) game.weed -= rat_squad_upkeep;
    if (game.has_agri_minister == 1) game.weed -= agri_minister_upkeep;
    if (game.has_protection == 1) game.bottles -= protection_upkeep;
    if (game.has_culture_minister == 1) game.weed -= culture_minister_upkeep;
}

}  // namespace

void new_year_address() {
    int row = 6;
    if (game.year < 8) gift(row);
    if (game.year == 8) father_frost_story(row);
    status_lines(row);
    if (game.year > 3) festive_address(row);
    vodka_from_neighbours();
    yearly_upkeep();
    // Stocks may dip below 0 during the steps above and are cut only here, so a gift or vodka
    // received this year counts towards the upkeep.
    if (game.bottles < 0) game.bottles = 0;
    if (game.weed < 0) game.weed = 0;
}

}  // namespace kel
