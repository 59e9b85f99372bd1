/*
 * Finds the text to show for a Russian one: its entry number leads to the translation in the
 * calling thread's edition, and the Russian text stands in where there is none. Edition 0 is
 * Russian and has no rows among the translations. The lookup maps are built on first use and hold
 * views into the catalogue's tables, so they copy no text.
 */
#include "base/catalogue.h"

#include <string>
#include <unordered_map>

#include "base/catalogue_table.h"
#include "base/folders.h"

namespace kel {

// Each thread starts in Russian and changes only its own edition.
constinit thread_local int detail::t_edition = 0;

namespace {

namespace table = catalogue_table;
using detail::t_edition;

// The rows begin with edition 1: with 500 entries, entry 7 of edition 2 is row 507. A negative
// entry, as catalogue_entry gives for an unknown text, yields nullptr; any other must be below
// entry_count.
const table::Translation* translation(int edition, int entry) {
    if (edition <= 0 || entry < 0 || static_cast<std::size_t>(edition) >= table::edition_count) return nullptr;
    return &table::translations[static_cast<std::size_t>(edition - 1) * table::entry_count +
                                static_cast<std::size_t>(entry)];
}

// Every text of every edition to its entry, for the texts kept in files.
const std::unordered_map<std::string_view, int>& entries_by_any_text() {
    static const auto map = [] {
        std::unordered_map<std::string_view, int> m;
        // emplace keeps the first entry for a text, so the Russian texts go in first and win over
        // a translation with the same bytes.
        for (std::size_t e = 0; e < table::entry_count; ++e) m.emplace(table::entries[e].russian, static_cast<int>(e));
        for (std::size_t ed = 1; ed < table::edition_count; ++ed)
            for (std::size_t e = 0; e < table::entry_count; ++e)
                if (const auto* t = translation(static_cast<int>(ed), static_cast<int>(e)); t->translated)
                    m.emplace(t->text, static_cast<int>(e));
        return m;
    }();
    return map;
}

}  // namespace

int edition_count() { return static_cast<int>(table::edition_count); }

std::string_view edition_code(int edition) {
    if (edition < 0 || edition >= edition_count()) return {};
    return table::edition_codes[edition];
}

int edition_of_code(std::string_view code) {
    for (int e = 0; e < edition_count(); ++e)
        if (table::edition_codes[e] == code) return e;
    return -1;
}

namespace {
// An unknown number, such as the -1 of edition_of_code, becomes Russian, which keeps t_edition a
// valid index.
int known_edition(int edition) { return edition >= 0 && edition < edition_count() ? edition : 0; }
}  // namespace

void use_edition(int edition, std::string data_folder) {
    t_edition = known_edition(edition);
    use_edition_data_folder(std::move(data_folder));
}

EditionInUse::EditionInUse(int edition, std::string data_folder)
    : edition_(t_edition, known_edition(edition)), folder_(std::move(data_folder)) {}

int catalogue_entry(std::string_view russian) {
    static const auto map = [] {
        std::unordered_map<std::string_view, int> m;
        for (std::size_t e = 0; e < table::entry_count; ++e) m.emplace(table::entries[e].russian, static_cast<int>(e));
        return m;
    }();
    const auto it = map.find(russian);
    return it == map.end() ? -1 : it->second;
}

Text detail::translated_text(int entry, std::string_view russian) {
    // The entry is handed on even with the Russian text, since padded needs it to find the room.
    if (const auto* t = translation(t_edition, entry); t && t->translated) return {t->text, entry};
    return {russian, entry};
}

Text detail::translated_text(int entry, std::string_view russian, long long n) {
    const auto* t = translation(t_edition, entry);
    if (!t || !t->translated) return {russian, entry};
    if (t->form_count == 0) return {t->text, entry};
    // Negated as unsigned, so the lowest long long, whose negation would overflow, has a magnitude
    // too; -3 counts as 3.
    const unsigned long long count =
        n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    // A translation was found, so t_edition is at least 1 and the index can't fall below zero.
    const std::size_t form = table::plural_rules[t_edition - 1](count);
    // A form past the last is brought back to it: form 2 of two forms uses forms[1]. form_count
    // isn't zero here, so the subtraction can't wrap.
    return {t->forms[form < t->form_count ? form : t->form_count - 1], entry};
}

std::size_t room_count(int entry) {
    if (entry < 0 || static_cast<std::size_t>(entry) >= table::entry_count) return 0;
    return table::entries[entry].room_count;
}

TextRoom text_room(int entry, std::size_t index) {
    // room_count is 0 for an entry out of range, so this one test covers a bad entry and a bad
    // index.
    if (index >= room_count(entry)) return {};
    return table::rooms[table::entries[entry].first_room + index];
}

const TextPlace* detail::translated_place(int entry) {
    // A column of 0 marks a translation without a place of its own.
    if (const auto* t = translation(t_edition, entry); t && t->place.col > 0) return &t->place;
    return nullptr;
}

std::string shown_text(std::string_view stored) {
    // Stored texts may be padded with spaces, which the map's keys needn't have, so the lookup
    // goes without them.
    const std::size_t end = stored.find_last_not_of(' ');
    const std::string_view text = end == std::string_view::npos ? std::string_view{} : stored.substr(0, end + 1);
    const auto& map = entries_by_any_text();
    const auto it = map.find(text);
    if (it == map.end()) return std::string(stored);
    // Padded to the stored size: a text kept in 12 bytes comes back in at least 12, and a longer
    // translation isn't cut.
    return padded(edition_text(it->second, table::entries[it->second].russian).bytes, stored.size());
}

std::string padded(std::string_view text, std::size_t width) {
    std::string out(text);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

std::string padded(Text text) {
    // The entry's first room sets the width; a width of 0 or less adds no spaces.
    const int width = text_room(text.entry, 0).width;
    return padded(text.bytes, width > 0 ? static_cast<std::size_t>(width) : 0);
}

}  // namespace kel
