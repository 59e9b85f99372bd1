/*
 * Defines the text form of a recording, both ways, and the digests that a recording is checked by.
 * The writing half turns an event into a token or a line, escaping names and contents so that
 * blanks and line ends keep their meaning as separators. The reading half checks a text's size,
 * then its three header lines, then its entries one after another, and throws BadRecording at the
 * first thing it cannot accept. The two halves must change together: a field, letter or range
 * altered in one has to be matched in the other.
 */
#include "replay/recording.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/catalogue.h"
#include "base/escape_controls.h"
#include "base/file_tap.h"
#include "base/program.h"
#include "model/game_fields.h"

namespace kel {

std::string_view game_edition() {
    const std::string_view code = edition_code(edition_in_use());
    return code.empty() ? "ru" : code;
}

// Folds the bytes into h one at a time, so a digest can be carried on: passing the digest of "a"
// as h with "b" gives the digest of "ab". The multiplication wraps at 64 bits by design of
// unsigned arithmetic.
std::uint64_t digest_bytes(std::string_view bytes, std::uint64_t h) {
    for (char c : bytes) {
        // The cast matters: where char is signed, a byte above 127 would widen to a negative
        // number and change the upper bits of h as well.
        h ^= static_cast<std::uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::uint64_t digest_lines(const std::vector<std::string>& lines) {
    std::uint64_t h = digest_bytes("");
    // A line end is folded in after each line, so "a" and "b" hash as the bytes a, CR, LF, b, CR,
    // LF and differ from the one line "ab". No lines at all give the digest of nothing.
    for (const auto& line : lines) h = digest_bytes("\r\n", digest_bytes(line, h));
    return h;
}

// Writes the chosen fields as text into one running digest, in the order for_each_game_field
// visits them. Reordering the fields, or giving one another role, changes the digest and so breaks
// the match with older recordings.
std::uint64_t state_digest(const GameState& s, int version) {
    std::uint64_t h = digest_bytes("");
    auto num = [&](std::int64_t v) {
        // The longest 64-bit number takes 20 characters with its sign, so to_chars cannot run out
        // of room.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        h = digest_bytes(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), h);
        // The comma keeps neighbours apart: 1 and 23 give "1,23,", while 12 and 3 give "12,3,".
        h = digest_bytes(",", h);
    };
    auto text = [&](const std::string& t) {
        // The length goes first, so text cannot run into the next field: "ab" is folded in as
        // "2,ab".
        num(static_cast<std::int64_t>(t.size()));
        h = digest_bytes(t, h);
    };
    for_each_game_field([&](const auto& field) {
        // Version 1 digests also covered the screen fields, so a recording of that version has to
        // be checked with version 1 here.
        const bool held = field.role == FieldRole::game || (version == 1 && field.role == FieldRole::screen);
        if (!held) return;
        // The choice is made at compile time because the fields differ in type. A field that is
        // neither a string nor accepted by field_number is passed over silently and does not enter
        // the digest.
        if constexpr (std::is_same_v<typename std::remove_cvref_t<decltype(field)>::Type, std::string>)
            text(s.*field.member);
        else if constexpr (requires { field_number(s.*field.member); })
            num(field_number(s.*field.member));
    });
    return h;
}

std::string hex_digest(std::uint64_t d) {
    // Sixteen digits and the closing zero. The padding with zeros is needed, as the parser refuses
    // a digest of any other length.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(d));
    return buf;
}

std::string season_name(int season) {
    switch (season) {
        case 1: return "winter";
        case 2: return "spring";
        case 3: return "summer";
        case 4: return "autumn";
        default: return "season " + std::to_string(season);
    }
}

// Leaves printable ASCII as it is, apart from % and =, and writes the rest as % and two hex
// digits: "a b=c" becomes "a%20b%3Dc". The result holds no blank or line end, so it stays one word
// of its line.
std::string percent_encode(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Unsigned, so that a byte above 127 gives table indexes from 0 to 15 and no negative
        // ones.
        const auto c = static_cast<std::uint8_t>(ch);
        if (c > ' ' && c < 127 && c != '%' && c != '=') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// The three lines, in this order, are what Parser::run asks for before any entry.
std::string header_text(std::uint32_t seed) {
    return "kelvoran recording " + std::to_string(recording_version) + "\nedition " + std::string(game_edition()) +
           "\nseed " + std::to_string(seed) + "\n";
}

bool is_input(RecordedEvent::Kind k) {
    using K = RecordedEvent::Kind;
    return k == K::polls_no || k == K::poll_yes || k == K::key || k == K::closed;
}

std::string input_token(const RecordedEvent& e) {
    using K = RecordedEvent::Kind;
    switch (e.kind) {
        // A single look is a bare "n", and four in a row are "n4".
        case K::polls_no: return e.count == 1 ? "n" : "n" + std::to_string(e.count);
        case K::poll_yes: return "y";
        // Key 65 after a wait of 250 ms reads "k65@250"; a wait of 0 leaves out the @ part.
        case K::key: return "k" + std::to_string(e.count) + (e.detail ? "@" + std::to_string(e.detail) : "");
        case K::closed:
            // The value of e.where is itself the letter written; the parser accepts p, k, s and b
            // there. An end during a sleep adds a slash and the number of sleeps.
            return std::string("x") + static_cast<char>(e.where) + std::to_string(e.count) +
                   (e.where == RecordedEvent::Where::sleep ? "/" + std::to_string(e.detail) : "");
        default: return {};
    }
}

std::string event_line(const RecordedEvent& e) {
    using K = RecordedEvent::Kind;
    switch (e.kind) {
        case K::data_file:
            // Digest and error share one place on the line, and the "!" tells them apart.
            return "data " + percent_encode(e.name) + " " +
                   (e.error ? "!" + std::to_string(e.error) : hex_digest(e.digest));
        case K::own_read:
            // The "=" keeps the word in place when the content is empty; without it the line would
            // have one word fewer and be refused.
            return "read " + percent_encode(e.name) + " " + std::to_string(e.error) + " =" + percent_encode(e.content);
        case K::own_write:
            return "wrote " + percent_encode(e.name) + " " + std::to_string(e.error) + " " + hex_digest(e.digest);
        case K::season:
            return "season " + std::to_string(e.count) + " " + std::to_string(e.detail) + " " + hex_digest(e.digest) +
                   " " + std::to_string(e.draws);
        case K::end:
            return "end " + std::to_string(e.count) + " " + hex_digest(e.digest) + " " + std::to_string(e.draws);
        // An input event on its own becomes an "in" line with one token.
        default: return "in " + input_token(e);
    }
}

namespace {

// Reads one text from front to back, once: the position, line number and poll total run on through
// the whole object.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Takes the header in its fixed order, then loops over the entries. A line cut off at the very
    // end stops the loop without an error; any other flaw throws.
    Recording run() {
        Recording rec;
        rec.events.reserve(text_.size());
        std::string_view line;
        if (!next_line(line)) throw BadRecording("an empty file, no recording");
        {
            auto words = split(line);
            if (words.size() != 3 || words[0] != "kelvoran" || words[1] != "recording")
                throw BadRecording("not a recording of this game (line 1)");
            const auto version = number(words[2], 1'000'000, "version");
            if (version < oldest_recording_version || version > recording_version)
                throw BadRecording("a recording of version " + std::to_string(version) + "; this game reads versions " +
                                   std::to_string(oldest_recording_version) + " to " +
                                   std::to_string(recording_version));
            rec.version = static_cast<int>(version);
        }
        if (!next_line(line)) fail("the edition is missing");
        {
            auto words = split(line);
            if (words.size() != 2 || words[0] != "edition") fail("the edition is missing");
            if (!terminated_) fail("the recording is cut short inside its edition");
            rec.edition = std::string(words[1]);
        }
        if (!next_line(line)) fail("the seed is missing");
        {
            auto words = split(line);
            if (words.size() != 2 || words[0] != "seed") fail("the seed is missing");
            // A cut seed could pass for a whole one, 123 shortened to 12, and would play a
            // different game, so a header line without its end is refused.
            if (!terminated_) fail("the recording is cut short inside its seed");
            rec.seed = static_cast<std::uint32_t>(number(words[1], 0xffffffffull, "seed"));
        }
        bool ended = false;
        while (next_line(line)) {
            // The recorder ends every line it writes; a last line without
            // its end is one the writer was cut off in (a full disk cuts a
            // file at a block's end). It is no entry: the recording is cut
            // short before it and plays up to there.
            if (!terminated_) {
                rec.cut_inside_line = true;
                break;
            }
            // Empty lines are skipped, even after the end entry; a line holding only blanks is an
            // error further down.
            if (line.empty()) continue;
            if (ended) fail("an entry after the end");
            if (first_word(line) == "in") {
                // The player's side, token by token as the line goes: a
                // line of keys may be megabytes long.
                std::size_t at = line.find("in") + 2;
                bool any = false;
                // next_word moves at past the token it returns and gives an empty one at the end
                // of the line. The flag is set after the body, so it stays false when no token was
                // there.
                for (std::string_view token; !(token = next_word(line, at)).empty(); any = true) {
                    // Tested before every entry is added, so a line of millions of tokens cannot
                    // grow the list past the limit.
                    if (rec.events.size() >= recording_event_limit) fail("more entries than any reign makes");
                    rec.events.push_back(input(token));
                }
                if (!any) fail("an empty line of keys");
                continue;
            }
            const Words words = split(line);
            if (words.empty()) fail("a line of blanks only");
            const std::string_view kind = words[0];
            if (rec.events.size() >= recording_event_limit) fail("more entries than any reign makes");
            RecordedEvent e;
            if (kind == "data") {
                // The word count is checked before any word is used, which keeps the indexes below
                // within the line.
                want(words, 3);
                e.kind = RecordedEvent::Kind::data_file;
                e.name = decode(words[1], max_name);
                if (words[2].starts_with('!'))
                    e.error = error_number(words[2].substr(1));
                else
                    e.digest = digest(words[2]);
            } else if (kind == "read") {
                want(words, 4);
                e.kind = RecordedEvent::Kind::own_read;
                e.name = decode(words[1], max_name);
                e.error = error_number(words[2]);
                if (!words[3].starts_with('=')) fail("a file's content must start with =");
                e.content = decode(words[3].substr(1), file_size_limit(FileKind::own));
            } else if (kind == "wrote") {
                want(words, 4);
                e.kind = RecordedEvent::Kind::own_write;
                e.name = decode(words[1], max_name);
                e.error = error_number(words[2]);
                e.digest = digest(words[3]);
            } else if (kind == "season") {
                want(words, 5);
                e.kind = RecordedEvent::Kind::season;
                // Whatever the state holds: a saved game may be loaded at
                // any year and season its bytes say, 0 and 255 too, and the
                // rules play on from there.
                e.count = static_cast<std::uint32_t>(number(words[1], 255, "year"));
                e.detail = static_cast<std::uint32_t>(number(words[2], 255, "season"));
                e.digest = digest(words[3]);
                // The bound is half the 64-bit range, 2^63 - 1.
                e.draws = number(words[4], ~0ull >> 1, "draws");
            } else if (kind == "end") {
                want(words, 4);
                e.kind = RecordedEvent::Kind::end;
                e.count = static_cast<std::uint32_t>(number(words[1], 255, "exit code"));
                e.digest = digest(words[2]);
                e.draws = number(words[3], ~0ull >> 1, "draws");
                // From here on a further entry is an error.
                ended = true;
            } else {
                fail("an unknown entry \"" + std::string(kind.substr(0, 20)) + "\"");
            }
            rec.events.push_back(std::move(e));
        }
        return rec;
    }

private:
    static constexpr std::size_t max_name = 255;

    [[noreturn]] void fail(const std::string& what) const {
        // What is quoted of the file is shown with its control bytes escaped.
        throw BadRecording("line " + std::to_string(line_no_) + ": " + escape_controls(what));
    }

    // Hands out views into the text, without copying. A text that closes with a line end gives no
    // extra empty line, while a remainder without one is returned with terminated_ set to false.
    bool next_line(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        auto nl = text_.find('\n', pos_);
        terminated_ = nl != std::string_view::npos;
        if (!terminated_) nl = text_.size();
        line = text_.substr(pos_, nl - pos_);
        // May pass the end of the text by one, which the first test of the next call takes as the
        // end.
        pos_ = nl + 1;
        ++line_no_;
        // Lines that end in CR LF are read like those that end in LF.
        if (line.ends_with('\r')) line.remove_suffix(1);
        return true;
    }

    // The words of a line; only the first few are kept (no entry takes
    // more), all are counted.
    struct Words {
        static constexpr std::size_t kept = 8;
        std::string_view word[kept];
        std::size_t count = 0;
        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
        // Valid below both the count and kept, so callers look at the count first.
        std::string_view operator[](std::size_t i) const { return word[i]; }
    };

    // Moves i past any blanks and then past the word. Only the blank separates words: a tab stays
    // part of the word and is refused later as an unknown entry or a bad number.
    static std::string_view next_word(std::string_view line, std::size_t& i) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        return line.substr(start, i - start);
    }

    static std::string_view first_word(std::string_view line) {
        std::size_t i = 0;
        return next_word(line, i);
    }

    static Words split(std::string_view line) {
        Words words;
        std::size_t i = 0;
        for (std::string_view w; !(w = next_word(line, i)).empty(); ++words.count)
            if (words.count < Words::kept) words.word[words.count] = w;
        return words;
    }

    // Here n includes the entry's own name, which the message leaves out: "data" is called with 3
    // and reported as taking 2 fields.
    void want(const Words& words, std::size_t n) const {
        if (words.size() != n)
            fail("\"" + std::string(words[0]) + "\" takes " + std::to_string(n - 1) + " fields, not " +
                 std::to_string(words.size() - 1));
    }

    // Accepts plain decimal digits that fill the whole word. "12a" fails because the reading stops
    // before the a, "-1" fails because the type is unsigned, and a number too large for 64 bits
    // fails by its error code.
    std::uint64_t number(std::string_view w, std::uint64_t max, const char* what) const {
        std::uint64_t v = 0;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
        if (w.empty() || r.ec != std::errc{} || r.ptr != w.data() + w.size() || v > max)
            fail(std::string("a bad ") + what + " \"" + std::string(w.substr(0, 20)) + "\"");
        return v;
    }

    int error_number(std::string_view w) const { return static_cast<int>(number(w, 255, "error number")); }

    // Exactly 16 hex digits, in either case, with zeros in front where needed, as hex_digest
    // writes them.
    std::uint64_t digest(std::string_view w) const {
        std::uint64_t v = 0;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), v, 16);
        if (w.size() != 16 || r.ec != std::errc{} || r.ptr != w.data() + w.size())
            fail("a bad digest \"" + std::string(w.substr(0, 20)) + "\"");
        return v;
    }

    static int hex_value(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    // Undoes percent_encode: "%41" gives 4 * 16 + 1 = 65, the letter A. The limit counts decoded
    // bytes and is tested after each one, so an overlong word is given up one byte past it.
    std::string decode(std::string_view w, std::size_t limit) const {
        std::string out;
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (w[i] != '%') {
                out.push_back(w[i]);
            } else {
                // Both digits must lie inside the word: in "%4" the index of the second would be
                // 2, equal to the size, and the escape is refused before it is read.
                if (i + 2 >= w.size() || hex_value(w[i + 1]) < 0 || hex_value(w[i + 2]) < 0) fail("a bad %-escape");
                out.push_back(static_cast<char>(hex_value(w[i + 1]) * 16 + hex_value(w[i + 2])));
                i += 2;
            }
            if (out.size() > limit) fail("a name or content too long");
        }
        return out;
    }

    // Needs a word that is not empty, which the loop in run guarantees, since an empty token ends
    // it.
    RecordedEvent input(std::string_view w) {
        RecordedEvent e;
        const std::string_view rest = w.substr(1);
        switch (w[0]) {
            case 'n':
                e.kind = RecordedEvent::Kind::polls_no;
                e.count =
                    rest.empty() ? 1 : static_cast<std::uint32_t>(number(rest, recording_poll_limit, "poll count"));
                // A written count of 0 is refused, as an entry stands for at least one look.
                if (e.count == 0) fail("a poll count of 0");
                polls_ += e.count;
                break;
            case 'y':
                if (!rest.empty()) fail("a bad poll answer");
                e.kind = RecordedEvent::Kind::poll_yes;
                ++polls_;
                break;
            case 'k': {
                e.kind = RecordedEvent::Kind::key;
                const auto at = rest.find('@');
                // Without an @ the position is npos, and the substring is then the whole rest, so
                // "k65" and "k65@250" go the same way.
                e.count = static_cast<std::uint32_t>(number(rest.substr(0, at), 255, "key"));
                if (at != std::string_view::npos)
                    e.detail = static_cast<std::uint32_t>(number(rest.substr(at + 1), 86'400'000, "wait"));
                break;
            }
            case 'x': {
                e.kind = RecordedEvent::Kind::closed;
                if (rest.empty()) fail("a bad end of the player's side");
                const char where = rest[0];
                // Checked before the cast below, so that e.where never holds a value the rest of
                // the program does not know.
                if (where != 'p' && where != 'k' && where != 's' && where != 'b')
                    fail("a bad end of the player's side");
                e.where = static_cast<RecordedEvent::Where>(where);
                std::string_view signal = rest.substr(1);
                if (e.where == RecordedEvent::Where::sleep) {
                    const auto slash = signal.find('/');
                    if (slash == std::string_view::npos) fail("a sleep's end without its count");
                    e.detail =
                        static_cast<std::uint32_t>(number(signal.substr(slash + 1), recording_poll_limit, "sleeps"));
                    // The sleep count is cut off, leaving the bare signal number for the check
                    // that all four letters share.
                    signal = signal.substr(0, slash);
                }
                e.count = static_cast<std::uint32_t>(number(signal, 64, "signal"));
                if (e.count == 0) fail("a signal of 0");
                break;
            }
            default: fail("an unknown key entry \"" + std::string(w.substr(0, 20)) + "\"");
        }
        // The total is kept over the whole recording, so many entries that each stay within the
        // limit cannot exceed it together.
        if (polls_ > recording_poll_limit) fail("more polls than any reign makes");
        return e;
    }

    // A view of the caller's text, which has to last as long as the parser; the finished Recording
    // keeps strings of its own.
    std::string_view text_;
    std::size_t pos_ = 0;
    bool terminated_ = true;  // the line last read has its end
    long line_no_ = 0;
    std::uint64_t polls_ = 0;
};

}  // namespace

Recording parse_recording(std::string_view text) {
    // The size is checked before any parsing, so the work done on a text is bounded.
    if (text.size() > recording_size_limit)
        throw BadRecording("larger than " + std::to_string(recording_size_limit / (1024 * 1024)) +
                           " MB, no recording of a reign");
    return Parser(text).run();
}

Recording read_recording_file(const std::string& path) {
    int error = 0;
    // Reads past any recorder in use, and error is looked at only when no bytes came back.
    auto bytes = FileTap::pass_read(path, &error, FileKind::recording);
    if (!bytes) {
        if (error == error_disk_read) throw BadRecording("larger than 8 MB, no recording of a reign (or unreadable)");
        if (error == error_access_denied) throw BadRecording("not a file that can be read");
        // The game's error numbers tell apart too little for the player:
        // the name is looked at again for why it cannot be read.
        std::error_code why;
        (void)std::filesystem::status(path, why);
        if (why == std::errc::too_many_symbolic_link_levels) throw BadRecording("a loop of symbolic links");
        if (why == std::errc::not_a_directory) throw BadRecording("a folder on its path is a file");
        if (why == std::errc::permission_denied) throw BadRecording("a folder on its path may not be looked into");
        // A missing file is left to the plain message below; other reasons are given in the
        // system's words.
        if (why && why != std::errc::no_such_file_or_directory) throw BadRecording(why.message());
        throw BadRecording("no such file");
    }
    return parse_recording(*bytes);
}

}  // namespace kel
