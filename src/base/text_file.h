// The reader of the game's text files: lines ended by CR LF, byte 26 ends
// the file, lines cut to 255 bytes, numbers read as decimal integers.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "base/file_kind.h"

namespace kel {

constexpr std::size_t max_line = 255;
// How far ahead a line's end is searched at once.
constexpr std::size_t line_scan = 4096;

class TextFile {
public:
    // Opens a file of the edition's data; a failure stops the program with
    // the run-time error of the failed operation.
    static TextFile open(const std::string& name, std::source_location where = std::source_location::current());
    // The same for a file of any kind without stopping: the error number
    // of the failure instead.
    static std::optional<TextFile> try_open(const std::string& name, int* error = nullptr,
                                            FileKind kind = FileKind::edition_data);
    static TextFile from_bytes(std::string bytes);
    static TextFile from_shared(std::shared_ptr<const std::string> bytes) { return TextFile(std::move(bytes)); }

    bool eof() const;
    // The next line without its end, cut to 255 bytes; empty at the end.
    std::string read_line();
    // The same into a string of the caller's (its room is used again).
    void read_line(std::string& line);
    // Leading blanks and line ends skipped, 0 at the end of the file, the
    // rest of the number's line skipped. A malformed number stops the
    // program with error 106.
    std::int32_t read_int(std::source_location where = std::source_location::current());
    // The same without stopping: nullopt for a malformed number.
    std::optional<std::int32_t> try_read_int();

private:
    explicit TextFile(std::shared_ptr<const std::string> bytes);
    void skip_line_end();
    std::shared_ptr<const std::string> bytes_;  // shared with the file cache
    std::string_view data_;                     // up to the byte 26
    std::size_t pos_ = 0;
};

}  // namespace kel
