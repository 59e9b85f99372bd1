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
// (the Russian one is shown). A place with col 0 is none.
struct Translation {
    std::string_view text;
    bool translated;
    TextPlace place;
};

extern const std::string_view edition_codes[];
extern const std::size_t edition_count;
extern const Entry entries[];
extern const std::size_t entry_count;
extern const TextRoom rooms[];
// (edition_count - 1) rows of entry_count translations, edition 1 first.
extern const Translation translations[];

}  // namespace kel::catalogue_table
