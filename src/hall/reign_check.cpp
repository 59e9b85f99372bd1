#include "hall/reign_check.h"

#include <openssl/evp.h>

#include <string>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "base/file_cache.h"
#include "base/folders.h"
#include "base/program.h"
#include "base/text_file.h"
#include "model/game_state.h"
#include "replay/recording.h"
#include "replay/replay.h"
#include "screens/saved_game_file.h"

namespace kel::hall {

namespace {

// A reign that read a saved game it could take in began where the save
// left off, which nothing in the recording proves.
bool loads_a_save(const Recording& rec) {
    for (const auto& e : rec.events) {
        if (e.kind != RecordedEvent::Kind::own_read || e.error != 0 || !e.name.ends_with(".sav")) continue;
        auto file = TextFile::from_bytes(e.content);
        GameState loaded;
        try {
            if (read_saved_game(file, loaded)) return true;
        } catch (const ProgramEnd&) {}
    }
    return false;
}

// Whether the game that recorded the reign, finding no hall of fame in the
// player's folder, read the one its edition ships: it does when the
// edition's data stand apart from the player's folder (the installed game,
// the English edition), not when they are the same folder. The playback
// is set up the same way, or it would leave the recording there.
bool read_shipped_scores(const Recording& rec) {
    // The entries are decoded one at a time as they are walked: what the
    // one before was is kept as it goes.
    bool after_missing_scores = false;
    for (const auto& e : rec.events) {
        const bool scores = e.kind == RecordedEvent::Kind::own_read && e.name == "scores";
        if (scores && after_missing_scores) return true;
        after_missing_scores = scores && e.error == error_file_not_found;
    }
    return false;
}

// The title between the brackets the hall of fame writes around it.
std::string bare_title(const std::string& status) {
    std::size_t b = 0, e = status.size();
    while (b < e && status[b] == ' ') ++b;
    while (e > b && status[e - 1] == ' ') --e;
    if (e - b >= 2 && status[b] == '(' && status[e - 1] == ')') ++b, --e;
    while (b < e && status[b] == ' ') ++b;
    while (e > b && status[e - 1] == ' ') --e;
    return status.substr(b, e - b);
}

ReignCheck refuse(ReignCheck::Refusal r, std::string reason) {
    ReignCheck c;
    c.refusal = r;
    c.reason = std::move(reason);
    return c;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

const char* refusal_code(ReignCheck::Refusal r) {
    using R = ReignCheck::Refusal;
    switch (r) {
        case R::none: return "accepted";
        case R::not_a_recording: return "not_a_recording";
        case R::other_version: return "other_version";
        case R::other_edition: return "other_edition";
        case R::other_data: return "other_data";
        case R::loaded_save: return "loaded_save";
        case R::diverged: return "diverged";
        case R::cut_short: return "cut_short";
        case R::too_long: return "too_long";
        case R::no_hall_name: return "no_hall_name";
    }
    return "refused";
}

ReignCheck check_reign(std::string_view text, const std::string& data_folder, std::chrono::milliseconds time_limit) {
    using R = ReignCheck::Refusal;
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    Recording rec;
    try {
        rec = parse_recording(text);
    } catch (const BadRecording& e) {
        const std::string what = e.what();
        return refuse(what.starts_with("a recording of version") ? R::other_version : R::not_a_recording, what);
    }
    const int edition = edition_of_code(rec.edition);
    if (edition < 0)
        return refuse(R::other_edition,
                      "a recording of the edition \"" + rec.edition + "\", which this hall does not keep");
    if (loads_a_save(rec))
        return refuse(R::loaded_save, "the reign began from a saved game: its start cannot be proven");

    ReplayResult r;
    {
        // The server's data folder as the player's folder, the edition's
        // data in it or, where the game read the shipped hall of fame, in a
        // folder apart (for the Russian edition, the same folder by its
        // full name).
        const DataFolderInUse folder(data_folder);
        std::string edition_data = edition == 0 ? "" : std::string(edition_code(edition));
        if (edition == 0 && read_shipped_scores(rec)) edition_data = data_folder;
        const EditionInUse in_edition(edition, edition_data);
        const DataFilesHeldForGame held(true);
        r = replay_recording(rec, nullptr, deadline);
    }
    switch (r.status) {
        case ReplayResult::Status::exact: break;
        case ReplayResult::Status::cut_short:
            return refuse(R::cut_short, "the recording ends before the game does (" + r.divergence + ")");
        default:
            if (r.timed_out)
                return refuse(R::too_long, "the playback takes longer than this hall allows (" + r.divergence + ")");
            if (r.divergence.find("is not the one the reign was played with") != std::string::npos)
                return refuse(R::other_data, "played with other data than this hall's: " + r.divergence);
            return refuse(R::diverged, "the playback leaves the recording: " + r.divergence);
    }
    if (!r.hall_reached || r.hall_place > 10 || r.hall_name.find_first_not_of(' ') == std::string::npos)
        return refuse(R::no_hall_name, "the ruler wrote no name into the hall of fame");

    ReignCheck c;
    c.reign.edition = rec.edition;
    std::string name = r.hall_name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    c.reign.name = cp866_to_utf8(name);
    c.reign.status = cp866_to_utf8(bare_title(r.hall_status));
    c.reign.people = r.people;
    c.reign.year = r.year;
    c.reign.ending = r.ending;
    c.reign.digest = sha256_hex(text);
    return c;
}

}  // namespace kel::hall
