#include "base/atomic_write.h"

#include <cctype>
#include <ctime>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "base/file_cache.h"
#include "base/file_tap.h"
#include "base/folders.h"
#include "base/platform.h"
#include "base/program.h"

namespace kel {

thread_local std::function<int(std::string_view)> file_fault_hook;

namespace {

// The file a name stands for when it is written: a symbolic link (the hall
// of fame linked to a folder shared by several players, say) is followed,
// hop by hop, a relative target taken beside its link, so the write
// replaces the target and the link stays. A target that does not exist
// yet is made; one that is no regular file is refused. Returns 0 or the
// error number.
int written_file(std::string& path) {
    constexpr int hop_limit = 40;  // as the system's own limit of links in a path
    bool linked = false;
    for (int hop = 0; hop < hop_limit; ++hop) {
        platform::FileLook look;
        if (platform::look_at_link(path, look) != 0) return 0;
        if (look.type != platform::FileLook::Type::link) return linked && !look.regular() ? error_access_denied : 0;
        std::string next;
        if (int e = platform::read_link(path, next)) return e;
        if (!next.starts_with('/'))
            if (auto slash = path.find_last_of('/'); slash != std::string::npos)
                next = path.substr(0, slash + 1) + next;
        path = std::move(next);
        linked = true;
    }
    return error_path_not_found;
}

}  // namespace

std::string written_path(const std::string& path) {
    std::string name = path;
    return written_file(name) == 0 ? name : path;
}

namespace {

// ".NAME.tmpXXXXXX": the temporary names write_file_whole makes, of the
// files the game writes: the hall of fame and saved games in the player's
// folder, or (of) the one file a link led the game to in another folder.
// Anything else of that form is another program's, and is left alone.
bool is_temporary_name(std::string_view n, std::string_view of) {
    constexpr std::string_view mark = ".tmp";
    constexpr std::size_t suffix = 6;
    if (n.size() < 1 + 1 + mark.size() + suffix || n[0] != '.') return false;
    if (n.substr(n.size() - suffix - mark.size(), mark.size()) != mark) return false;
    for (char c : n.substr(n.size() - suffix))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    const std::string_view written = n.substr(1, n.size() - 1 - mark.size() - suffix);
    if (!of.empty()) return written == of;
    return written == "scores" || (written.size() > 4 && written.ends_with(".sav"));
}

// The folders found with no temporary file at all, as they stood then:
// while a folder is still the same one, unchanged (a file made, renamed
// or removed in it changes its times), no writer can have left one since,
// and the next start need not list it again. Folder times tick coarsely,
// so a folder changed in the last second may have changed again since
// with the same times: found clear so, it is trusted only for the minute
// in which a temporary made meanwhile is too young to be removed anyway,
// and listed again after it (a game that writes the hall of fame keeps its
// folder changed in the last second, start after start).
std::mutex clear_folders_mutex;
struct ClearFolder {
    platform::FileStamp stamp;
    std::time_t trusted_until;
};
std::unordered_map<std::string, ClearFolder> clear_folders;

// The stamp of a folder as it is compared: its size aside.
platform::FileStamp folder_stamp(const platform::FileLook& look) {
    platform::FileStamp stamp = look.stamp;
    stamp.size = 0;
    return stamp;
}

int remove_stale_temporaries_in(const std::string& dir, std::string_view of = {}) {
    // Found clear of the temporaries looked for, not of all of them.
    const std::string key = dir + '\n' + std::string(of);
    platform::FileLook before;
    const bool looked = platform::look_at(dir, before) == 0;
    const std::time_t now = std::time(nullptr);
    if (looked) {
        std::lock_guard lock(clear_folders_mutex);
        if (auto it = clear_folders.find(key); it != clear_folders.end()) {
            if (it->second.stamp == folder_stamp(before) && now < it->second.trusted_until) return 0;
            clear_folders.erase(it);
        }
    }
    std::vector<std::string> names;
    if (!platform::names_in_folder(dir, names)) return 0;
    const std::time_t minute_ago = now - 60;
    int removed = 0;
    bool any_left = false;
    for (const std::string& name : names) {
        if (!is_temporary_name(name, of)) continue;
        const std::string path = dir + "/" + name;
        platform::FileLook look;
        if (platform::look_at_link(path, look) != 0 || !look.regular() || look.stamp.modified_s >= minute_ago ||
            platform::remove_file(path) != 0) {
            any_left = true;
            continue;
        }
        ++removed;
    }
    platform::FileLook after;
    if (looked && !any_left && platform::look_at(dir, after) == 0) {
        const bool settled = after.stamp.changed_s + 1 < now;
        std::lock_guard lock(clear_folders_mutex);
        // A process that plays in ever new folders keeps only so many.
        if (clear_folders.size() >= 1024) clear_folders.clear();
        clear_folders[key] = {folder_stamp(after), settled ? std::numeric_limits<std::time_t>::max() : now + 61};
    }
    return removed;
}

}  // namespace

int remove_stale_temporaries(const std::string& folder) {
    // A game whose writes reach no disk (a playback) leaves the folder as
    // it found it.
    if (!writes_reach_disk()) return 0;
    return remove_stale_temporaries_in(data_path(folder));
}

int write_file_whole(const std::string& given, const std::vector<std::string>& lines) {
    // What this game writes it reads afresh.
    forget_held_file(given);
    std::string name = given;
    if (int e = written_file(name)) return e;
    std::string dir = ".";
    std::string base = name;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) {
        dir = name.substr(0, slash);
        base = name.substr(slash + 1);
    }
    // Followed to another folder: what writers killed there left is cleared
    // there, as the game's start clears its own folder.
    if (name != given) remove_stale_temporaries_in(dir, base);
    std::string tmp = dir + "/." + base + ".tmpXXXXXX";
    int error = 0;
    platform::OpenFile file = platform::OpenFile::temporary(tmp, error);
    if (!file.is_open()) return error;
    // The temporary file is made for its owner alone. A file replaced
    // keeps its group and its permissions; a new file gets what the umask
    // leaves.
    platform::FileLook old;
    if (platform::look_at(name, old) == 0 && old.regular())
        file.take_group_and_mode(old);
    else
        file.take_default_mode();
    auto fail = [&](int e) {
        file.close();
        platform::remove_file(tmp);
        return e;
    };
    for (const auto& line : lines) {
        if (int e = file.write_all(line + "\r\n")) return fail(e == error_file_not_found ? error_disk_write : e);
        if (file_fault_hook)
            if (int e = file_fault_hook("write")) return fail(e);
    }
    if (file.sync() != 0) return fail(error_disk_write);
    if (file_fault_hook)
        if (int e = file_fault_hook("rename")) return fail(e);
    if (file.close() != 0) {
        platform::remove_file(tmp);
        return error_disk_write;
    }
    if (int e = platform::rename_file(tmp, name)) {
        platform::remove_file(tmp);
        return e;
    }
    return 0;
}

}  // namespace kel
