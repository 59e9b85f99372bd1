#include "base/file_cache.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "base/platform.h"
#include "base/program.h"

namespace kel {

namespace {

// Files up to this size (the pictures) are kept.
constexpr std::size_t kept_file_limit = 64 * 1024;

// A kept file is used again while it is still the same one, unchanged:
// same device, file number, size and change times. A file that has gone
// or changed is read afresh, so what the game shows and the errors it
// stops with are those of reading the file each time. File times tick
// coarsely (a few milliseconds), so two writes of the same size could
// leave the same times: a file changed in the last second is read again
// every time instead of kept. Only files of a picture's size are kept, so
// the cache stays small whatever lies in the folder.
struct CachedFile {
    platform::FileStamp stamp;
    std::shared_ptr<const std::string> bytes;
};

// One cache for all the games of the process, whatever thread plays them,
// in parts by the name's hash, each with its own mutex, so that games on
// many threads seldom wait for each other. A part holds a limited number
// of files and bytes; when a file more would pass either, the files kept
// longest go first (a game's folder is some 35 files and 80 KB, so many
// folders' pictures stay kept side by side).
struct CachePart {
    std::mutex mutex;
    std::unordered_map<std::string, CachedFile> files;
    std::deque<std::string> order;  // names as they were kept, oldest first
    std::size_t bytes = 0;
};
constexpr std::size_t cache_parts = 16;
constexpr std::size_t part_file_limit = 256;
constexpr std::size_t part_byte_limit = 1024 * 1024;

CachePart& cache_part(const std::string& name) {
    static CachePart parts[cache_parts];
    return parts[std::hash<std::string>{}(name) % cache_parts];
}

void forget(CachePart& part, const std::string& name) {
    if (auto it = part.files.find(name); it != part.files.end()) {
        part.bytes -= it->second.bytes->size();
        part.files.erase(it);
    }
}

void keep(CachePart& part, const std::string& name, CachedFile file) {
    forget(part, name);
    const std::size_t size = file.bytes->size();
    while (!part.order.empty() && (part.order.size() >= part_file_limit || part.bytes + size > part_byte_limit)) {
        forget(part, part.order.front());
        part.order.pop_front();
    }
    part.bytes += size;
    part.files.emplace(name, std::move(file));
    part.order.push_back(name);
}

// The files this thread's game has taken from the cache, while a
// DataFilesHeldForGame says they may be used again unlooked at.
thread_local DataFilesHeldForGame::Held* t_held_files = nullptr;

// What the thread's games on a virtual clock hold, and the current folder
// they were played in (the names are those the game asked for, relative to
// it).
struct ThreadHeld {
    std::string folder;
    DataFilesHeldForGame::Held files;
};
ThreadHeld& thread_held() {
    thread_local ThreadHeld held;
    return held;
}

// The thread's held files, for a game in the current folder.
DataFilesHeldForGame::Held* held_here() {
    ThreadHeld& held = thread_held();
    std::string folder = platform::current_folder();
    if (folder.empty() || folder != held.folder) held.files.clear();
    held.folder = std::move(folder);
    return &held.files;
}

// What the game refuses to read: anything but a regular file (a FIFO
// would block, a device or a directory has no text), or a file above the
// limit; 0 when the file may be read.
int refusal(const platform::FileLook& look, std::size_t limit) {
    if (!look.regular()) return error_access_denied;
    if (look.stamp.size < 0 || static_cast<std::uint64_t>(look.stamp.size) > limit) return error_disk_read;
    return 0;
}

std::shared_ptr<const std::string> fail_with(int* error, int code) {
    if (error) *error = code;
    return nullptr;
}

}  // namespace

DataFilesHeldForGame::DataFilesHeldForGame(bool hold)
    : setting_(t_held_files, hold && !t_held_files ? held_here() : t_held_files) {}

void forget_held_file(const std::string& path) {
    if (t_held_files) t_held_files->erase(path);
    thread_held().files.erase(path);
}

std::shared_ptr<const std::string> read_from_disk(const std::string& name, int* error, FileKind kind) {
    const std::size_t limit = file_size_limit(kind);
    // Only the edition's data is held: the player's own files may be
    // written by another game at any time.
    const bool held = t_held_files && kind == FileKind::edition_data;
    if (held)
        if (auto it = t_held_files->find(name); it != t_held_files->end()) return it->second;
    // A look at the name first: a FIFO or a device is never even opened
    // (opening some devices does something), and a kept file is not read.
    platform::FileLook now;
    if (int e = platform::look_at(name, now)) return fail_with(error, e);
    if (int refused = refusal(now, limit)) return fail_with(error, refused);
    CachePart& part = cache_part(name);
    {
        std::lock_guard lock(part.mutex);
        if (auto it = part.files.find(name); it != part.files.end() && it->second.stamp == now.stamp) {
            if (held) t_held_files->emplace(name, it->second.bytes);
            return it->second.bytes;
        }
    }

    // Opened without waiting, in case the name was changed into a FIFO
    // since the look; what was opened is checked again before a byte is read.
    int e = 0;
    platform::OpenFile file = platform::OpenFile::for_reading(name, e);
    if (!file.is_open()) return fail_with(error, e);
    platform::FileLook st;
    if (int refused = file.look(st) != 0 ? error_disk_read : refusal(st, limit)) return fail_with(error, refused);
    // A regular file: its reads do not block, and need no flag for it.
    file.reads_wait();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.stamp.size));
    char buf[8192];
    for (;;) {
        const std::ptrdiff_t n = file.read(buf, sizeof buf, e);
        if (n < 0) return fail_with(error, error_disk_read);
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        // A file that grows while it is read is cut off at the limit too.
        if (bytes.size() > limit) return fail_with(error, error_disk_read);
    }
    file.close();
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    // Kept only when what was read is the whole of the file as it stands,
    // the file is of a picture's size, and it has not been touched for a
    // second.
    const std::int64_t clock = platform::seconds_now();
    std::lock_guard lock(part.mutex);
    if (static_cast<std::int64_t>(shared->size()) == st.stamp.size && shared->size() <= kept_file_limit &&
        st.stamp.changed_s + 1 < clock) {
        keep(part, name, CachedFile{st.stamp, shared});
        if (held) t_held_files->emplace(name, shared);
    } else {
        forget(part, name);
    }
    return shared;
}

}  // namespace kel
