// The game's text files: lines ended by CR LF, byte 26 ends the file,
// lines cut to 255 bytes, numbers read as decimal integers. Files are
// written whole to a temporary file that then replaces the old one, so a
// crash or a full disk never leaves a half-written file behind.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

constexpr std::size_t max_line = 255;
// How far ahead a line's end is searched at once.
constexpr std::size_t line_scan = 4096;

// The most the game reads of one file. Its own files (saved games, the
// hall of fame) are a few hundred bytes and its data files a few kilobytes:
// a file far beyond that is no file of the game's and is refused unread.
constexpr std::size_t own_file_limit = 64 * 1024;
constexpr std::size_t data_file_limit = 1024 * 1024;
// Files up to this size (the pictures) are kept by the file cache.
constexpr std::size_t kept_file_limit = 64 * 1024;

class TextFile {
public:
    // Opens a file of the current directory; a failure stops the program
    // with the run-time error of the failed operation.
    static TextFile open(const std::string& name,
                         std::source_location where = std::source_location::current());
    // The same without stopping: the error number of the failure instead.
    static std::optional<TextFile> try_open(const std::string& name, int* error = nullptr,
                                            std::size_t limit = data_file_limit);
    static TextFile from_bytes(std::string bytes);
    static TextFile from_shared(std::shared_ptr<const std::string> bytes) { return TextFile(std::move(bytes)); }

    bool eof() const;
    // The next line without its end, cut to 255 bytes; empty at the end.
    std::string read_line();
    // The same into a string of the caller's (its room is used again).
    void read_line(std::string& line);
    // Leading blanks and line ends skipped, 0 at the end of the file, the
    // rest of the number's line skipped. A malformed number stops the
    // program with error 106.
    std::int32_t read_int(std::source_location where = std::source_location::current());
    // The same without stopping: nullopt for a malformed number.
    std::optional<std::int32_t> try_read_int();

private:
    explicit TextFile(std::shared_ptr<const std::string> bytes);
    void skip_line_end();
    std::shared_ptr<const std::string> bytes_;  // shared with the file cache
    std::string_view data_;                     // up to the byte 26
    std::size_t pos_ = 0;
};

// While it lives, the files of the game played on this thread are read
// and written in the given folder: a relative name is taken in it, as it
// would be in the current directory without one. The folder in use before
// comes back after. Games played at once on several threads keep their
// files apart with it.
class DataFolderInUse {
public:
    explicit DataFolderInUse(std::string folder);
    ~DataFolderInUse();
    DataFolderInUse(const DataFolderInUse&) = delete;
    DataFolderInUse& operator=(const DataFolderInUse&) = delete;

private:
    std::string previous_;
};

// A file name as the game on this thread opens it (see DataFolderInUse).
std::string data_path(const std::string& name);
// The name of a file of the edition's data (a picture, the guide, the
// speeches), in the edition's data folder (base/catalogue.h, EditionInUse);
// the player's own files (saved games, the hall of fame) are never there.
std::string edition_file(const std::string& name);
// The other way: a name edition_file gave, as the game asked for it, so
// that what names a file stays the same wherever the edition's data stand
// ("main.asc" whether it was read in the game's folder or in --data's).
std::string name_in_edition(const std::string& file);

// The bytes of a file, or nullopt with the error number. Only a regular
// file is read, and it is opened without waiting, so a FIFO or a device
// never blocks the game: anything else is refused as access denied (5), a
// file larger than the limit as a read error (100), neither read at all.
std::optional<std::string> read_file_bytes(const std::string& name, int* error = nullptr,
                                           std::size_t limit = data_file_limit);
// The same, shared with the file cache: while the file stays unchanged,
// every read gives the same object, so what is worked out from its bytes
// can be kept beside it.
std::shared_ptr<const std::string> read_file_shared(const std::string& name, int* error = nullptr,
                                                    std::size_t limit = data_file_limit);

// While it lives, and when hold is true, a data file this thread has
// taken from the file cache is given again without looking at the disk
// until it goes: for a game on a virtual clock, where a whole reign passes
// in moments and the look (a stat of the file) would be most of the time
// spent on a picture. The game's own files (saved games, the hall of fame,
// read with own_file_limit) are always looked at, and a file written meanwhile
// is read afresh. Nested, the outermost one holds.
class DataFilesHeldForGame {
public:
    explicit DataFilesHeldForGame(bool hold);
    ~DataFilesHeldForGame();
    DataFilesHeldForGame(const DataFilesHeldForGame&) = delete;
    DataFilesHeldForGame& operator=(const DataFilesHeldForGame&) = delete;

private:
    bool owner_ = false;
};

// Writes the lines, each ended by CR LF, to a temporary file in the same
// directory (".NAME.tmpXXXXXX") and renames it over name. A file replaced
// keeps its permissions and, where it may, its group; a new one gets those
// the umask allows. A name that is a symbolic link is written through to
// its target (the temporary file beside the target, where what killed
// writers left is cleared as in the game's folder), so the link stays; a
// target that is no regular file is refused (access denied). Returns 0 or
// the error number.
int write_text_file(const std::string& name, const std::vector<std::string>& lines);

// Removes the temporary files of writers that were killed before their
// rename, once they are older than a minute (a game writing right now in
// the same folder keeps its own). Returns how many were removed.
int remove_stale_temporaries(const std::string& dir = ".");

// An exclusive lock of a folder's files for a read, change and write that
// another game must not come between; released when it goes. It is taken
// without waiting: while another process holds it, held_elsewhere() says
// so and the caller may try again (showing the player why it waits, and
// seeing to the player's side meanwhile) or go on without it. A folder
// that cannot be locked at all is used without it.
class FolderLock {
public:
    explicit FolderLock(const std::string& dir = ".");
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held_elsewhere() const { return elsewhere_; }
    // Tries once more; false while another process still holds it.
    bool try_again();
    // Goes on without the lock.
    void give_up();

private:
    int fd_ = -1;
    bool elsewhere_ = false;
};

// What stands between the game on this thread and its files while it is
// in place (FileTapInUse): every read and write of the thread's game goes
// to it instead. A recording of the reign hands them on and notes what came
// back; its playback answers them from the recording. pass_read and
// pass_write do what the game would have done without a tap.
class FileTap {
public:
    virtual ~FileTap() = default;
    virtual std::shared_ptr<const std::string> read(const std::string& name, int* error, std::size_t limit) {
        return pass_read(name, error, limit);
    }
    virtual int write(const std::string& name, const std::vector<std::string>& lines) {
        return pass_write(name, lines);
    }
    static std::shared_ptr<const std::string> pass_read(const std::string& name, int* error, std::size_t limit);
    static int pass_write(const std::string& name, const std::vector<std::string>& lines);
};

// While it lives, the game on this thread reads and writes through the tap;
// the one in place before comes back after.
class FileTapInUse {
public:
    explicit FileTapInUse(FileTap& tap);
    ~FileTapInUse();
    FileTapInUse(const FileTapInUse&) = delete;
    FileTapInUse& operator=(const FileTapInUse&) = delete;

private:
    FileTap* previous_;
};

// Test hook: called at each step of write_text_file ("write" after every
// line, "rename" before the rename) so tests can fail or kill the writer
// at that point; returning a non-zero error number makes the step fail.
extern thread_local std::function<int(std::string_view step)> file_fault_hook;

// Maps an errno to the game's error numbers.
int error_from_errno(int err);

}  // namespace kel
