// An exclusive lock of a folder's files, for a read, change and write
// that another game must not come between.
#pragma once
#include <string>

#include "base/platform.h"

namespace kel {

// The lock of a folder (taken in the player's, data_path), released when it
// goes. It is taken without waiting: while another process holds it,
// held_elsewhere() says so and the caller may try again (showing the player
// why it waits, and seeing to the player's side meanwhile) or go on without
// it. A folder that cannot be locked at all is used without it.
class FolderLock {
public:
    explicit FolderLock(const std::string& dir = ".");
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held_elsewhere() const { return elsewhere_; }
    // Tries once more; false while another process still holds it.
    bool try_again();
    // Goes on without the lock.
    void give_up();

private:
    platform::OpenFile folder_;
    bool elsewhere_ = false;
};

}  // namespace kel
