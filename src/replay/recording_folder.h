// The recordings of a game folder: every reign is recorded into replays/
// under a name of its own, the time it began (20261220-155800-00.rec, the
// last two digits telling apart reigns begun in the same second), and only
// the newest recordings are kept.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "replay/recorder.h"

namespace kel {

constexpr const char* recordings_folder = "replays";
constexpr int recordings_kept = 50;

// A recording file, written as the reign goes. A write that fails (a full
// disk) ends the recording there; the game goes on.
class RecordingFile final : public RecordingSink {
public:
    RecordingFile(platform::OpenFile file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;
    void write(std::string_view text) override;
    const std::string& path() const { return path_; }
    // A write failed: the recording ends short of the reign.
    bool cut() const { return cut_; }

private:
    platform::OpenFile file_;
    std::string path_;
    bool cut_ = false;
};

// A new recording in the folder (made if missing; relative to the game's
// folder), the oldest recordings beyond `keep` removed; nullptr when the
// folder cannot be written.
std::unique_ptr<RecordingFile> new_recording(const std::string& folder = recordings_folder, int keep = recordings_kept);

// The recordings in the folder, oldest first (names of the form above only).
std::vector<std::string> recordings_in(const std::string& folder = recordings_folder);

}  // namespace kel
