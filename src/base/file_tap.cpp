#include "base/file_tap.h"

#include <chrono>
#include <thread>

#include "base/atomic_write.h"
#include "base/file_cache.h"
#include "base/folder_lock.h"
#include "base/folders.h"
#include "base/platform.h"
#include "base/program.h"

namespace kel {

namespace {
thread_local FileTap* t_file_tap = nullptr;
// Writes keep what other games write meanwhile (WritesKeepOtherGames).
thread_local bool t_keep_others = false;

// How long such a write tries for the folder's lock (a game holds it only
// for a read and a write) before it fails.
constexpr int lock_tries = 200;
constexpr auto lock_try_pause = std::chrono::milliseconds(10);

int write_keeping_others(const std::string& path, const std::vector<std::string>& lines) {
    // The file as this game finds it; another game that holds the lock may
    // be writing it right now.
    const std::string file = written_path(path);
    platform::FileLook before;
    const bool was_there = platform::look_at(file, before) == 0;
    FolderLock lock = FolderLock::of_written_file_at(path);
    if (lock.held_elsewhere()) {
        for (int tries = 0; !lock.try_again(); ++tries) {
            if (tries == lock_tries) return error_access_denied;
            std::this_thread::sleep_for(lock_try_pause);
        }
        platform::FileLook after;
        const bool is_there = platform::look_at(file, after) == 0;
        if (is_there != was_there || (is_there && !(after.stamp == before.stamp))) return error_file_exists;
    }
    return write_file_whole(path, lines);
}
}  // namespace

WritesKeepOtherGames::WritesKeepOtherGames() : previous_(t_keep_others) { t_keep_others = true; }
WritesKeepOtherGames::~WritesKeepOtherGames() { t_keep_others = previous_; }

FileTapInUse::FileTapInUse(FileTap& tap) : ScopedSetting(t_file_tap, &tap) {}

std::shared_ptr<const std::string> read_file_shared(const std::string& name, int* error, FileKind kind) {
    if (t_file_tap) return t_file_tap->read(name, error, kind);
    return FileTap::pass_read(name, error, kind);
}

std::optional<std::string> read_file_bytes(const std::string& name, int* error, FileKind kind) {
    auto bytes = read_file_shared(name, error, kind);
    if (!bytes) return std::nullopt;
    return *bytes;
}

bool writes_reach_disk() { return !t_file_tap || t_file_tap->reaches_disk(); }

int write_text_file(const std::string& name, const std::vector<std::string>& lines) {
    if (t_file_tap) return t_file_tap->write(name, lines);
    return FileTap::pass_write(name, lines);
}

std::shared_ptr<const std::string> FileTap::pass_read(const std::string& name, int* error, FileKind kind) {
    if (data_path_is_name(name)) return read_from_disk(name, error, kind);
    return read_from_disk(data_path(name), error, kind);
}

int FileTap::pass_write(const std::string& name, const std::vector<std::string>& lines) {
    if (t_keep_others) return write_keeping_others(data_path(name), lines);
    return write_file_whole(data_path(name), lines);
}

}  // namespace kel
