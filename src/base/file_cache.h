// The files as the game reads them from the disk, through a cache of the
// edition's data: the pictures are read again for every screen, hundreds
// of times a game, so their bytes are kept and given again while the file
// stays the same one, unchanged.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "base/file_kind.h"
#include "base/scoped_setting.h"

namespace kel {

// The bytes of a file (a name as data_path gives it), or nullptr with the
// error number. Only a regular file is read, and it is opened without
// waiting, so a FIFO or a device never blocks the game: anything else is
// refused as access denied (5), a file larger than its kind's limit as a
// read error (100), neither read at all. While the file stays unchanged,
// every read gives the same object, so what is worked out from its bytes
// can be kept beside it.
std::shared_ptr<const std::string> read_from_disk(const std::string& path, int* error, FileKind kind);

// While it lives, and when hold is true, a data file this thread has
// taken from the file cache is given again without looking at the disk:
// for a game on a virtual clock (every game on one holds its files), where
// a whole reign passes in moments and the look (a stat of the file) would
// be most of the time spent on a picture. What a thread holds stays held
// for its next games on a virtual clock in the same current folder, reign
// after reign, and is let go when they play in another. The player's own
// files (saved games, the hall of fame) are always looked at, a file
// written meanwhile is read afresh, and a game on a real clock (hold
// false) looks at every file each time it reads it. Nested, the outermost
// one says.
class DataFilesHeldForGame {
public:
    using Held = std::unordered_map<std::string, std::shared_ptr<const std::string>>;
    explicit DataFilesHeldForGame(bool hold);

private:
    ScopedSetting<Held*> setting_;
};

// A file written (by this thread's game, or beside it): read afresh from
// now on by this thread.
void forget_held_file(const std::string& path);

}  // namespace kel
