// How the program ends. Every end, orderly or not, unwinds to main (or to
// the test that plays the game in-process) as a ProgramEnd carrying the
// exit code and, for run-time errors, the report to print once the
// terminal is back to normal.
#pragma once
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// How a reign ended, as the game reports it when it happens: by the rules
// (each followed by the hall of fame), by the player's choice in the
// winter menu, or at the end of a season after Esc at a question. A
// program that ends otherwise (a signal, a run-time error) ends no reign.
enum class ReignEnd : std::uint8_t {
    none,        // not ended (the program was stopped, or has not ended yet)
    overthrow,   // the people overthrew the ruler
    retirement,  // the heir sent the ruler to rest
    death,       // the ruler died of old age
    saved,       // saved under a name, then left
    quit,        // left through the hall of fame (no name given to the save)
    left,        // Esc at a question: over at the season's end, unsaved, no hall of fame
};
// Its name in the one line of a verification and in the world hall:
// "overthrow", "retirement", "death", "saved", "quit", "left" ("" for none).
std::string_view reign_end_name(ReignEnd end);

// What the program says once the game is over and the screen is given back
// (the terminal restored, the browser's end panel shown): where the reign
// was saved, the place it reached in the hall of fame.
struct EndNotes {
    std::string saved_game;          // the saved game's file, "" for none
    std::vector<std::string> lines;  // UTF-8, in the game's language
    int fame_place = 0;              // in the hall of fame, 1 to 10, 0 for none
    ReignEnd reign = ReignEnd::none;
    bool operator==(const EndNotes&) const = default;
};

struct ProgramEnd {
    int code = 0;
    std::string report;  // empty for an orderly end
    EndNotes notes;
};

// Thrown where it is called: the end of a reign unwinds a frame fewer.
[[noreturn, gnu::always_inline]] inline void end_program(int code) { throw ProgramEnd{code, {}, {}}; }

// "Runtime error N at SSSS:OOOO." with N as the exit code; the location is
// derived from the call site, so it is the same on every run.
[[noreturn]] void run_time_error(int code, std::source_location where = std::source_location::current());
std::string run_time_error_report(int code, std::source_location where);

// Error numbers of failed file operations.
constexpr int error_file_not_found = 2;
constexpr int error_path_not_found = 3;
constexpr int error_access_denied = 5;
constexpr int error_file_exists = 80;
constexpr int error_disk_read = 100;
constexpr int error_disk_write = 101;
constexpr int error_invalid_numeric = 106;

}  // namespace kel
