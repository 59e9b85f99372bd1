// Every read and write of the game's files, and what may stand between
// the game on a thread and them: a recording of the reign hands them on
// and notes what came back; its playback answers them from the recording.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_kind.h"
#include "base/scoped_setting.h"

namespace kel {

// The bytes of a file of the given kind, or nullptr with the error number
// (base/file_cache.h says which files are refused). Shared with the file
// cache: while the file stays unchanged, every read gives the same object,
// so what is worked out from its bytes can be kept beside it.
std::shared_ptr<const std::string> read_file_shared(const std::string& name, int* error = nullptr,
                                                    FileKind kind = FileKind::edition_data);
// The same as a string of the caller's.
std::optional<std::string> read_file_bytes(const std::string& name, int* error = nullptr,
                                           FileKind kind = FileKind::edition_data);
// Writes one of the player's files whole (base/atomic_write.h); 0 or the
// error number.
int write_text_file(const std::string& name, const std::vector<std::string>& lines);

// What stands between the game on this thread and its files while it is
// in place (FileTapInUse): every read and write of the thread's game goes
// to it instead. pass_read and pass_write do what the game would have done
// without a tap: the name taken in the player's folder, then read or
// written.
class FileTap {
public:
    virtual ~FileTap() = default;
    virtual std::shared_ptr<const std::string> read(const std::string& name, int* error, FileKind kind) {
        return pass_read(name, error, kind);
    }
    virtual int write(const std::string& name, const std::vector<std::string>& lines) {
        return pass_write(name, lines);
    }
    // Whether the game's writes reach the disk: a playback's do not, and a
    // game whose writes go nowhere takes no folder's lock and clears no
    // other writer's temporaries.
    virtual bool reaches_disk() const { return true; }
    static std::shared_ptr<const std::string> pass_read(const std::string& name, int* error, FileKind kind);
    static int pass_write(const std::string& name, const std::vector<std::string>& lines);
};

// The same for the game on this thread, whatever tap it plays through.
bool writes_reach_disk();

// While it lives, a write of the game on this thread is made under the lock
// of the file's folder, and one that finds another game holding it waits
// for it (a second or two at most) and then replaces no file that game
// wrote meanwhile: two players saving one name at once would both be told
// their reign was saved, and the first one's file be gone. That write fails
// with error_file_exists instead. A playback answers the write from the
// recording, as every other.
class WritesKeepOtherGames {
public:
    WritesKeepOtherGames();
    ~WritesKeepOtherGames();
    WritesKeepOtherGames(const WritesKeepOtherGames&) = delete;
    WritesKeepOtherGames& operator=(const WritesKeepOtherGames&) = delete;

private:
    bool previous_;
};

// While it lives, the game on this thread reads and writes through the tap;
// the one in place before comes back after.
class FileTapInUse : ScopedSetting<FileTap*> {
public:
    explicit FileTapInUse(FileTap& tap);
};

}  // namespace kel
