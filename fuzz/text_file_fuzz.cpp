// The text-file reader: lines and integers in any mixture. read_int and
// try_read_int must agree (error 106 exactly where the other says
// malformed), every read makes progress, lines are at most 255 bytes and
// hold no line end, and a number written by the game reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/program.h"
#include "base/text_file.h"
#include "fuzz_support.h"

using namespace kel;

namespace {

void check_line(const std::string& line) {
    fuzz::check(line.size() <= 255, "a line longer than 255 bytes");
    fuzz::check(line.find_first_of("\r\n\x1a") == std::string::npos, "a line holds a line end or byte 26");
}

// pattern bit i set: the i-th read is a number, otherwise a line.
void read_in_lockstep(const std::string& bytes, std::uint32_t pattern) {
    TextFile a = TextFile::from_bytes(bytes);
    TextFile b = TextFile::from_bytes(bytes);
    std::size_t steps = 0;
    for (int i = 0; !a.eof(); ++i) {
        fuzz::check(a.eof() == b.eof(), "the two readers lost step");
        fuzz::check(++steps <= bytes.size() + 1, "a read made no progress");
        if (pattern >> (i % 32) & 1) {
            auto tried = a.try_read_int();
            std::int32_t got = 0;
            bool stopped = false;
            try {
                got = b.read_int();
            } catch (const ProgramEnd& end) {
                fuzz::check(end.code == 106, "read_int stopped with an error other than 106");
                stopped = true;
            }
            fuzz::check(stopped == !tried, "read_int and try_read_int disagree on a malformed number");
            if (tried) fuzz::check(*tried == got, "read_int and try_read_int read different numbers");
        } else {
            auto la = a.read_line();
            auto lb = b.read_line();
            check_line(la);
            fuzz::check(la == lb, "the same line read differently");
        }
    }
    fuzz::check(b.eof(), "the two readers lost step at the end");
    // At the end a number reads as 0 and a line as empty.
    fuzz::check(a.try_read_int() == std::optional<std::int32_t>(0), "no 0 at the end of the file");
    fuzz::check(a.read_line().empty(), "a line after the end of the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    read_in_lockstep(bytes, 0);            // lines only
    read_in_lockstep(bytes, 0xFFFFFFFFu);  // numbers only
    read_in_lockstep(bytes, 0x55555555u);  // alternating
    if (size >= 4) {
        std::uint32_t pattern;
        std::memcpy(&pattern, data, 4);
        read_in_lockstep(bytes, pattern);

        // Numbers as the game writes them read back as themselves, whatever follows.
        std::int32_t v;
        std::memcpy(&v, data, 4);
        TextFile f = TextFile::from_bytes(std::to_string(v) + "\r\n" + bytes.substr(4));
        fuzz::check(f.try_read_int() == std::optional<std::int32_t>(v), "a written number reads back wrong");
    }
    return 0;
}
