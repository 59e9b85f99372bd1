/*
 * Builds the report of a run-time error from its code and call site, then throws it inside a
 * ProgramEnd.
 */
#include "base/program.h"

#include <cstdio>
#include <string_view>

namespace kel {

std::string_view reign_end_name(ReignEnd end) {
    switch (end) {
        case ReignEnd::none: return "";
        case ReignEnd::overthrow: return "overthrow";
        case ReignEnd::retirement: return "retirement";
        case ReignEnd::death: return "death";
        case ReignEnd::saved: return "saved";
        case ReignEnd::quit: return "quit";
        case ReignEnd::left: return "left";
    }
    return "";
}

std::string run_time_error_report(int code, std::source_location where) {
    std::string_view file = where.file_name();
    // The folder is dropped, so where the sources lie does not change the address.
    if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    std::uint32_t h = 2166136261u;
    for (char c : file) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // The multiplier is odd, so two lines of one file give different hashes.
    h = (h ^ where.line()) * 16777619u;
    char buf[64];
    // The hash is printed in halves: 0x12345678 gives 1234:5678.
    std::snprintf(buf, sizeof buf, "Runtime error %d at %04X:%04X.", code, static_cast<unsigned>(h >> 16),
                  static_cast<unsigned>(h & 0xFFFF));
    return buf;
}

void run_time_error(int code, std::source_location where) {
    throw ProgramEnd{code, run_time_error_report(code, where), {}};
}

}  // namespace kel
