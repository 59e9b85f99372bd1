// A recording of one reign: what the game was played with and everything
// that came into it from outside, in the order it came, so that the same
// game can be played again exactly. The generator is the PC's, seeded
// once, so the seed stands for every draw; the player's side is every
// answer to "is a key waiting?" and every key read (the New Year snow
// draws from the one generator until a key comes, so the answers carry the
// timing); the files are the digest of each data file at its first read
// (named as the game asks for it, wherever the edition's data stand),
// the content of the game's own files (saved games, the hall of fame) as
// read, and the result of each write. A check every season (the state's
// digest and the draws so far) tells a playback where it left the path.
//
// The file is text, one entry a line, written as the reign goes:
//
//   kelvoran recording 2          the format and its version
//   edition ru                    the edition of the game
//   seed 3735928559               the generator's seed
//   data main.asc 0f1e2d3c4b5a6978   a data file's digest (or !ERROR)
//   read 1.sav 0 =20%0D%0A30...   an own file: error number, =content
//   wrote scores 0 0f1e2d3c4b5a6978   a write: error number, lines' digest
//   season 2 3 0f1e2d3c4b5a6978 120   year, season, state digest, draws
//   in k49 n12 y k13@850 ...      the player's side, see InputToken
//   end 0 0f1e2d3c4b5a6978 4711   exit code, state digest, draws
//
// Names and contents are written byte for byte except blanks, controls,
// '%', '=' and bytes above 126, which are %XX.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_kind.h"
#include "model/game_state.h"

namespace kel {

// The version written. Version 1 differs only in its state digest, which
// held the screen's scratch line too; it is still read and checked so.
constexpr int recording_version = 2;
constexpr int oldest_recording_version = 1;
// A recording larger than this, or answering more polls than this, is no
// recording of a reign and is refused unread or unplayed.
constexpr std::size_t recording_size_limit = file_size_limit(FileKind::recording);
constexpr std::uint64_t recording_poll_limit = 10'000'000;
// Nor is one of more entries than this: a reign of 255 years with a
// hundred keys a season makes a third of it.
constexpr std::size_t recording_event_limit = 1'000'000;
// The edition of the game played on this thread ("ru", "en").
std::string_view game_edition();

struct RecordedEvent {
    enum class Kind : std::uint8_t {
        polls_no,   // count polls answered "no key"
        poll_yes,   // one poll answered "a key is waiting"
        key,        // a key read: code, waited_ms
        closed,     // the player's side went: signal, where, sleeps
        data_file,  // a data file's first read: name, digest or error
        own_read,   // an own file read: name, error, content
        own_write,  // a write: name, error, digest of the lines
        season,     // the check at a season's start: year, season, digest, draws
        end,        // the program's end: code, digest, draws
    };
    // Where the player's side was found gone.
    enum class Where : std::uint8_t { poll = 'p', read = 'k', sleep = 's', bell = 'b' };

    RecordedEvent() = default;
    explicit RecordedEvent(Kind k, std::uint32_t c = 1, std::uint32_t d = 0) : kind(k), count(c), detail(d) {}

    Kind kind = Kind::polls_no;
    std::uint32_t count = 1;    // polls_no: polls; key: code; closed: signal; season: year; end: code
    std::uint32_t detail = 0;   // key: milliseconds waited; closed: sleeps since the event before; season: season
    Where where = Where::poll;  // closed
    int error = 0;              // data_file, own_read, own_write
    std::uint64_t digest = 0;   // data_file, own_write, season, end
    std::uint64_t draws = 0;    // season, end
    std::string name;           // data_file, own_read, own_write
    std::string content;        // own_read
};

// The entries of a recording, held compactly: each as one byte for its
// kind and whatever it carries in as few bytes as that needs (a look at
// the keyboard answered "yes" is one byte, a key two, a season's check
// about a dozen), a file's name and content inline. So the entries never
// take more room than the text they were read from, whatever that text
// holds (8 MB of "in y y y ..." is 4 MB here, where a list of whole
// entries took hundreds).
//
// They are read in order, as a playback reads them; any entry can be
// reached too, from the nearest of the marks kept every 64 entries.
class RecordedEvents {
public:
    void push_back(const RecordedEvent& e);
    // Room for entries of this many bytes in all, made once (the reader
    // of a text asks for its size, which they never exceed).
    void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The bytes the entries take.
    std::size_t bytes() const { return bytes_.size() + marks_.size() * sizeof(std::size_t); }

    // Walks the entries in order; the entry it points at is decoded into
    // the iterator itself, so a reference to it lasts until the next step.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = RecordedEvent;
        using difference_type = std::ptrdiff_t;
        using pointer = const RecordedEvent*;
        using reference = const RecordedEvent&;

        const_iterator() = default;
        const RecordedEvent& operator*() const { return event_; }
        const RecordedEvent* operator->() const { return &event_; }
        const_iterator& operator++() {
            ++index_;
            if (!plain_ || index_ >= list_->count_ || !step_plain()) decode();
            return *this;
        }
        bool operator==(const const_iterator& o) const { return index_ == o.index_; }

    private:
        friend class RecordedEvents;
        const_iterator(const RecordedEvents* list, std::size_t index, std::size_t offset);
        void decode();
        // From a plain entry to the next when that one is plain too and
        // its numbers take a byte each (most of a recording: looks and
        // keys); false, nothing done, for any other.
        bool step_plain() {
            const std::uint8_t* p = list_->bytes_.data() + next_offset_;
            const std::uint8_t tag = p[0];
            using Kind = RecordedEvent::Kind;
            switch (static_cast<Kind>(tag & 0x0f)) {
                case Kind::polls_no:
                    if (tag & short_form) {
                        set_plain(Kind::polls_no, 1, 0, 1);
                        return true;
                    }
                    if (p[1] & 0x80) return false;
                    set_plain(Kind::polls_no, p[1], 0, 2);
                    return true;
                case Kind::poll_yes: set_plain(Kind::poll_yes, 1, 0, 1); return true;
                case Kind::key:
                    if (tag & short_form) {
                        set_plain(Kind::key, p[1], 0, 2);
                        return true;
                    }
                    if (p[2] & 0x80) return false;
                    set_plain(Kind::key, p[1], p[2], 3);
                    return true;
                default: return false;
            }
        }
        void set_plain(RecordedEvent::Kind kind, std::uint32_t count, std::uint32_t detail, std::size_t size) {
            event_.kind = kind;
            event_.count = count;
            event_.detail = detail;
            next_offset_ += size;
        }

        const RecordedEvents* list_ = nullptr;
        // The entry decoded holds nothing but its kind and numbers (a look
        // at the keyboard, a key): the next such one needs only those.
        bool plain_ = false;
        std::size_t index_ = 0;
        std::size_t next_offset_ = 0;  // where the entry after this one starts
        RecordedEvent event_;
    };

    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, count_, bytes_.size()}; }
    // The entry at a place (decoded from the mark before it).
    RecordedEvent operator[](std::size_t i) const;

private:
    static constexpr std::size_t mark_every = 64;
    // The tag's flag of a look's count of 1 and of a key with no wait,
    // neither written.
    static constexpr std::uint8_t short_form = 0x10;

    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> marks_;  // where every 64th entry starts
    std::size_t count_ = 0;
};

struct Recording {
    int version = recording_version;
    std::string edition;
    std::uint32_t seed = 0;
    RecordedEvents events;
    // The file ended inside a line (its writer was cut off): that line is
    // left out, and the recording is cut short.
    bool cut_inside_line = false;
};

// What is wrong with a file offered as a recording.
struct BadRecording : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a recording; throws BadRecording, naming the line, for anything
// that is not one this game writes (a wrong or newer version, a bad entry,
// a file too large).
Recording parse_recording(std::string_view text);
// The same for a file; a file that cannot be read is a BadRecording too.
Recording read_recording_file(const std::string& path);

// FNV-1a, 64 bits: the digests of files, lines and the state.
std::uint64_t digest_bytes(std::string_view bytes, std::uint64_t h = 0xcbf29ce484222325ull);
// The lines as they are written to a file, each ended by CR LF.
std::uint64_t digest_lines(const std::vector<std::string>& lines);
// The fields of the game (model/game_fields.h), as a recording of the
// version holds them.
std::uint64_t state_digest(const GameState& s, int version = recording_version);
std::string hex_digest(std::uint64_t d);

// The pieces of the text (recorder.cpp writes with them).
std::string percent_encode(std::string_view bytes);
std::string header_text(std::uint32_t seed);
// An entry's line, or for the player's side its token for an "in" line.
std::string event_line(const RecordedEvent& e);
std::string input_token(const RecordedEvent& e);
bool is_input(RecordedEvent::Kind k);

// "winter" .. "autumn"; "season N" for a season a saved game gave outside
// them.
std::string season_name(int season);

}  // namespace kel
