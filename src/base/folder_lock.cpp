/*
 * Opens the folder to be locked and tries its lock once, so a new FolderLock holds it, reports it
 * held elsewhere, or has no open folder. The last state counts as success, which ends a caller's
 * retry loop where no lock can be had. Closing the folder's handle releases the lock.
 */
#include "base/folder_lock.h"

#include "base/atomic_write.h"
#include "base/file_tap.h"
#include "base/folders.h"

namespace kel {

FolderLock::FolderLock(const std::string& folder) : folder_(platform::OpenFile::folder(data_path(folder))) {
    if (folder_.is_open()) try_again();
}

// The folder has been through data_path already; a second pass would put a relative player's
// folder in front twice.
FolderLock::FolderLock(Resolved folder) {
    if (folder.folder.empty()) return;
    folder_ = platform::OpenFile::folder(folder.folder);
    if (folder_.is_open()) try_again();
}

FolderLock FolderLock::of_written_file(const std::string& name) {
    if (!writes_reach_disk()) return FolderLock(Resolved{});
    return of_written_file_at(data_path(name));
}

FolderLock FolderLock::of_written_file_at(const std::string& path) {
    const std::string file = written_path(path);
    const auto slash = file.find_last_of('/');
    // "saves/a" gives "saves", "/a" gives "/", and "a" gives ".".
    return FolderLock(Resolved{slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash)});
}

bool FolderLock::try_again() {
    if (!folder_.is_open()) return true;
    switch (folder_.try_lock()) {
        case platform::OpenFile::Lock::taken: elsewhere_ = false; return true;
        case platform::OpenFile::Lock::held_elsewhere: elsewhere_ = true; return false;
        case platform::OpenFile::Lock::unavailable: break;
    }
    // No lock to be had in this folder: used without it.
    give_up();
    return true;
}

void FolderLock::give_up() {
    folder_ = platform::OpenFile();
    elsewhere_ = false;
}

}  // namespace kel
