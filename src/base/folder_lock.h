// An exclusive lock of a folder's files, for a read, change and write
// that another game must not come between.
#pragma once
#include <string>

#include "base/platform.h"

namespace kel {

// The lock of a folder (taken in the player's, data_path), released when it
// goes. It is taken without waiting: while another process holds it,
// held_elsewhere() says so and the caller tries again (showing the player
// why it waits, and seeing to the player's side meanwhile) until it is
// let go. A folder that cannot be locked at all is used without it.
class FolderLock {
public:
    explicit FolderLock(const std::string& dir = ".");
    // The lock of the folder that holds the file a write of name (taken in
    // the player's folder) replaces: through a symbolic link, the folder
    // of its target, so that every game writing one shared file (a hall of
    // fame linked from several players' folders) excludes every other,
    // and a game playing in that folder itself too. A game whose writes
    // reach no disk (a playback) takes none.
    static FolderLock of_written_file(const std::string& name);
    // The same for a path already taken in the player's folder.
    static FolderLock of_written_file_at(const std::string& path);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held_elsewhere() const { return elsewhere_; }
    // Tries once more; false while another process still holds it.
    bool try_again();
    // Goes on without the lock.
    void give_up();

private:
    struct Resolved {
        std::string folder;  // as it is opened, not taken in the player's
    };
    explicit FolderLock(Resolved folder);
    platform::OpenFile folder_;
    bool elsewhere_ = false;
};

}  // namespace kel
