#include "base/folder_lock.h"

#include "base/folders.h"

namespace kel {

FolderLock::FolderLock(const std::string& folder) : folder_(platform::OpenFile::folder(data_path(folder))) {
    if (folder_.is_open()) try_again();
}

bool FolderLock::try_again() {
    if (!folder_.is_open()) return true;
    switch (folder_.try_lock()) {
        case platform::OpenFile::Lock::taken:
            elsewhere_ = false;
            return true;
        case platform::OpenFile::Lock::held_elsewhere:
            elsewhere_ = true;
            return false;
        case platform::OpenFile::Lock::unavailable:
            break;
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
