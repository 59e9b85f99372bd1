// Whether a recording sent to the world hall of fame proves a reign: it is
// played again over the server's own data of its edition, exactly as
// kelvoran --verify plays it, and the entry (name, people, year, ending,
// status title) is taken from that playback, never from the sender.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kel::hall {

// What the hall keeps of a reign.
struct Reign {
    std::string edition;  // "ru", "en"
    std::string name;     // UTF-8
    std::string status;   // the title, UTF-8, without its brackets
    std::int64_t people = 0;
    int year = 0;
    std::string ending;  // overthrow, retirement, death, saved, quit
    std::string digest;  // SHA-256 of the recording's bytes, hex: the same recording is one entry
};

struct ReignCheck {
    // Why a recording is refused: a short code for programs, and the
    // reason in words for people.
    enum class Refusal {
        none,
        not_a_recording,  // the reader refused it (noise, a bad line, too large)
        other_version,    // a recording of a format this server does not read
        other_edition,    // an edition this server does not have
        other_data,       // a data file's digest is not the server's own
        loaded_save,      // the reign began from a saved game
        diverged,         // the playback left the recorded path
        cut_short,        // the recording stops before the game's end
        too_long,         // the playback took longer than a request may
        no_hall_name,     // the ruler wrote no name into the hall of fame
    };
    Refusal refusal = Refusal::none;
    std::string reason;
    Reign reign;
    bool accepted() const { return refusal == Refusal::none; }
};

const char* refusal_code(ReignCheck::Refusal r);
std::string sha256_hex(std::string_view bytes);

// data_folder holds the Russian edition's data and each other edition's in
// a folder of its code (as the game's --data).
ReignCheck check_reign(std::string_view recording_text, const std::string& data_folder,
                       std::chrono::milliseconds time_limit);

}  // namespace kel::hall
