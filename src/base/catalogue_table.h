// The catalogue's tables, made at build time from po/ by tools/catalogue
// (catalogue_table.cpp in the build folder). Only base/catalogue.cpp reads them.
#pragma once
#include <cstddef>
#include <string_view>

#include "base/catalogue.h"

namespace kel::catalogue_table {

struct Entry {
    std::string_view russian;  // code page 866
    std::size_t first_room;    // index into rooms
    std::size_t room_count;
};

// An entry's text in an edition other than Russian; an empty text is none
// (the Russian one is shown). A place with col 0 is none. A text that
// stands beside a number has its forms, as many as the edition's plural
// rule counts (text is the first); any other has none.
struct Translation {
    std::string_view text;
    bool translated;
    TextPlace place;
    const std::string_view* forms;
    std::size_t form_count;
};

// An edition's plural rule: the form of a text beside the count n.
using PluralRule = std::size_t (*)(unsigned long long n);

extern const std::string_view edition_codes[];
extern const std::size_t edition_count;
extern const Entry entries[];
extern const std::size_t entry_count;
extern const TextRoom rooms[];
// (edition_count - 1) rows of entry_count translations, edition 1 first.
extern const Translation translations[];
// (edition_count - 1) rules, edition 1 first.
extern const PluralRule plural_rules[];

}  // namespace kel::catalogue_table
