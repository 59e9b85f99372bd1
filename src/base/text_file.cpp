/*
 * Walks forward through a text held in memory, from one position shared by all reads. Lines and
 * numbers can be read in any mix, since each read leaves the position after a line end or at the
 * end of the text. The calls that stop the program wrap those that report a failure, and pass on
 * the caller's place for the report.
 */
#include "base/text_file.h"

#include <algorithm>
#include <cstring>

#include "base/decimal.h"
#include "base/file_tap.h"
#include "base/program.h"

namespace kel {

// The view is made from bytes_, as the parameter is already moved from; bytes_ must stay declared
// before data_.
TextFile::TextFile(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)), data_(*bytes_) {
    // Byte 26 ends a text file.
    if (auto eof_mark = data_.find('\x1a'); eof_mark != std::string_view::npos) data_ = data_.substr(0, eof_mark);
}

TextFile TextFile::from_bytes(std::string bytes) {
    return TextFile(std::make_shared<const std::string>(std::move(bytes)));
}

TextFile TextFile::open(const std::string& name, std::source_location where) {
    int error = 0;
    auto f = try_open(name, &error);
    if (!f) run_time_error(error, where);
    return std::move(*f);
}

std::optional<TextFile> TextFile::try_open(const std::string& name, int* error, FileKind kind) {
    auto bytes = read_file_shared(name, error, kind);
    if (!bytes) return std::nullopt;
    return TextFile(std::move(bytes));
}

bool TextFile::eof() const { return pos_ >= data_.size(); }

// Takes CR LF, a lone CR or a lone LF as one end; LF CR counts as two.
void TextFile::skip_line_end() {
    if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
}

std::string TextFile::read_line() {
    std::string line;
    read_line(line);
    return line;
}

void TextFile::read_line(std::string& line) {
    // A line ends at CR or LF, whichever comes first.
    const char* begin = data_.data() + pos_;
    const std::size_t left = data_.size() - pos_;
    const void* cr = std::memchr(begin, '\r', std::min(left, line_scan));
    std::size_t length =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : std::min(left, line_scan);
    // Only the part before the CR is searched: in "ab", LF, "cd", CR the length goes from 5 to 2.
    if (const void* lf = std::memchr(begin, '\n', length))
        length = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
    // Past the scan limit (a line longer than any the game keeps) the end
    // is looked for byte by byte.
    if (!cr && length == line_scan)
        while (length < left && begin[length] != '\r' && begin[length] != '\n') ++length;
    line.assign(begin, std::min(length, max_line));
    // Moves by the full length, not the cut one: of a 300-byte line the last 45 bytes are dropped,
    // not returned as the next line.
    pos_ += length;
    skip_line_end();
}

std::optional<std::int32_t> TextFile::try_read_int() {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (pos_ < data_.size() && blank(data_[pos_])) ++pos_;
    if (pos_ >= data_.size()) return 0;
    std::size_t start = pos_;
    while (pos_ < data_.size() && !blank(data_[pos_])) ++pos_;
    // The word runs to the next blank, so "12x" reaches the parser whole, while "12 7" gives 12
    // and loses the 7.
    std::string_view word(data_.data() + start, pos_ - start);
    // The rest of the number's line is skipped.
    while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n') ++pos_;
    skip_line_end();

    // Parsed after the position has moved, so a malformed number is not met again by the next
    // read.
    return parse_signed_decimal(word);
}

std::int32_t TextFile::read_int(std::source_location where) {
    auto v = try_read_int();
    if (!v) run_time_error(error_invalid_numeric, where);
    return *v;
}

}  // namespace kel
