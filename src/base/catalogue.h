// The game's texts by edition. The sources write every text the player
// reads in Russian, as "..."_t; the Russian text is the key of the
// catalogue (po/kelvoran.pot), and each other edition's texts come from its
// po/LANG.po, turned into tables at build time (tools/catalogue generate).
// The Russian edition shows the sources' own bytes; another edition shows
// its translation, or the Russian text where it has none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/cp866.h"
#include "base/folders.h"
#include "base/scoped_setting.h"

namespace kel {

// The room a text was given on the screen: its column and row (0 where the
// text follows whatever was written before it) and the cells it may take.
struct TextRoom {
    int col = 0;
    int row = 0;
    int width = 0;
};

// Where an edition places a text instead of where the sources put it (a
// title centred anew for its length).
struct TextPlace {
    int col = 0;
    int row = 0;
};

// A text of the edition in use: its code page 866 bytes and its entry in
// the catalogue (-1 for none).
struct Text {
    std::string_view bytes;
    int entry = -1;
    operator std::string_view() const { return bytes; }
    std::size_t size() const { return bytes.size(); }
};

// The editions: 0 is Russian, the sources' own; the others as their .po
// files name them ("en").
int edition_count();
std::string_view edition_code(int edition);
// The edition of a code, or -1 for one that has no catalogue.
int edition_of_code(std::string_view code);

namespace detail {
// The edition of the game played on this thread: read inline by every text
// the game writes, which in the Russian edition is the sources' own.
extern constinit thread_local int t_edition;
Text translated_text(int entry, std::string_view russian);
Text translated_text(int entry, std::string_view russian, long long n);
const TextPlace* translated_place(int entry);
}  // namespace detail

// The edition of the game played on this thread (Russian unless an
// EditionInUse says otherwise).
inline int edition_in_use() { return detail::t_edition; }
inline bool russian_edition() { return edition_in_use() == 0; }

// While it lives, the game on this thread shows the texts of the given
// edition and reads the pictures, guide and speeches of that edition's data
// folder: "" means the player's folder itself, where the Russian edition's
// data has always stood; a relative folder is taken inside the player's.
class EditionInUse {
public:
    EditionInUse(int edition, std::string data_folder);

private:
    ScopedSetting<int> edition_;
    EditionDataFolderInUse folder_;
};

// Changes the edition of the game on this thread from now on (an
// EditionInUse still gives back, when it goes, the one before it).
void use_edition(int edition, std::string data_folder);

// The folder of the edition's data on this thread: base/folders.h.

// The catalogue's entry of a Russian text (code page 866), -1 for none.
int catalogue_entry(std::string_view russian);
// The entry's text in the edition in use (the Russian text where the
// edition has none).
inline Text edition_text(int entry, std::string_view russian) {
    return detail::t_edition == 0 ? Text{russian, entry} : detail::translated_text(entry, russian);
}
// The rooms of an entry, as the catalogue states them.
std::size_t room_count(int entry);
TextRoom text_room(int entry, std::size_t index);
// The entry's text beside the number n in the edition in use: the form its
// catalogue's plural rule picks for n (the Russian text where the edition
// has none).
inline Text edition_text(int entry, std::string_view russian, long long n) {
    return detail::t_edition == 0 ? Text{russian, entry} : detail::translated_text(entry, russian, n);
}
// Where the edition in use places the entry instead, if it does (else
// nullptr).
inline const TextPlace* edition_place(int entry) {
    return detail::t_edition == 0 ? nullptr : detail::translated_place(entry);
}

// A text that stands beside a number ("5 чел.", " бутылок"): an edition
// words it for each count ("1 bottle", "2 bottles") as its catalogue's
// plural rule says. Written "чел."_p, shown as "чел."_p(n); the Russian
// edition shows the sources' bytes for every count.
struct CountedText {
    int entry = -1;
    std::string_view russian;
    Text operator()(long long n) const { return edition_text(entry, russian, n); }
    bool empty() const { return russian.empty(); }
};

// A text the game keeps in Russian (a status title stored in a file) shown
// in the edition in use: looked up as the Russian text, or as any edition's
// translation of it, with trailing blanks cut before and put back after, so
// that it takes the same cells. Anything else comes back as it is.
std::string shown_text(std::string_view stored);

namespace detail {
template <Utf8Literal L>
Text catalogue_literal() {
    constexpr std::string_view russian{Cp866Text<L>::bytes.data(), Cp866Text<L>::size};
    static const int entry = catalogue_entry(russian);
    return edition_text(entry, russian);
}

template <Utf8Literal L>
CountedText counted_literal() {
    constexpr std::string_view russian{Cp866Text<L>::bytes.data(), Cp866Text<L>::size};
    static const int entry = catalogue_entry(russian);
    return {entry, russian};
}
}  // namespace detail

// "Привет"_t is the text in the edition in use.
template <detail::Utf8Literal L>
Text operator""_t() {
    return detail::catalogue_literal<L>();
}

// "чел."_p is a text that stands beside a number, in the edition in use.
template <detail::Utf8Literal L>
CountedText operator""_p() {
    return detail::counted_literal<L>();
}

// "Привет"_n is the Russian text as _k gives it, listed in the catalogue so
// that shown_text can show it in another edition.
template <detail::Utf8Literal L>
constexpr std::string_view operator""_n() {
    return {detail::Cp866Text<L>::bytes.data(), detail::Cp866Text<L>::size};
}

// The text followed by blanks up to the width (never cut): the padding
// that covers a longer text written there before.
std::string padded(std::string_view text, std::size_t width);
// The text followed by blanks up to the width of its (first) room.
std::string padded(Text text);

}  // namespace kel
