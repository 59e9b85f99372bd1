// What the game asks of the operating system, in one place: files opened,
// looked at, read, written, renamed and removed, folders listed, made and
// locked, the local time, and whether the player sits at a terminal. Every
// such call of the game's own code (the front ends apart) goes through
// here, so a build for another system replaces platform_posix.cpp alone.
// Failures come back as the game's error numbers (base/program.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace kel::platform {

// What a file is and how it stands: its identity (device and file number),
// size and change times in full, so that two looks at the same unchanged
// file give equal stamps and a file replaced or written meanwhile does not.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::int64_t size = 0;
    std::int64_t modified_s = 0, modified_ns = 0;
    std::int64_t changed_s = 0, changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

struct FileLook {
    enum class Type { regular, folder, link, other };
    Type type = Type::other;
    FileStamp stamp;
    std::uint32_t mode = 0;   // permission bits
    std::uint32_t group = 0;  // the owning group
    bool regular() const { return type == Type::regular; }
};

// The file a name stands for (through symbolic links); 0 or the error.
int look_at(const std::string& path, FileLook& look);
// The name itself, a symbolic link as a link.
int look_at_link(const std::string& path, FileLook& look);
// The target a symbolic link names, as it stands in the link.
int read_link(const std::string& path, std::string& target);

// An open file, closed when it goes.
class OpenFile {
public:
    OpenFile() = default;
    ~OpenFile();
    OpenFile(OpenFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // For reading, opened without waiting (a FIFO or a device never blocks
    // the open, and no terminal is taken for the process).
    static OpenFile for_reading(const std::string& path, int& error);
    // A new file that did not exist before, written from the start (a name
    // that exists already, a symbolic link too, fails as access denied
    // and sets exists).
    static OpenFile new_file(const std::string& path, int& error, bool* exists = nullptr);
    // A new temporary file: the pattern ends in "XXXXXX", which becomes
    // the name's own letters. Made for its owner alone.
    static OpenFile temporary(std::string& pattern, int& error);
    // A folder, opened to be locked.
    static OpenFile folder(const std::string& path);

    bool is_open() const { return handle_ >= 0; }
    int look(FileLook& look) const;
    // Reads from now on wait for their bytes (a regular file never blocks).
    void reads_wait();
    // Up to size bytes; 0 at the end; -1 with the error set on a failure.
    std::ptrdiff_t read(char* into, std::size_t size, int& error);
    // All the bytes; 0 or the error.
    int write_all(std::string_view bytes);
    // Written bytes on the disk; 0 or the error.
    int sync();
    // The group and permissions of another file, as far as the writer may.
    void take_group_and_mode(const FileLook& of);
    // The permissions a new file gets under the umask.
    void take_default_mode();
    // Closes it; 0 or the error of the close.
    int close();

    enum class Lock { taken, held_elsewhere, unavailable };
    // An exclusive lock, taken without waiting.
    Lock try_lock();

private:
    explicit OpenFile(int handle) : handle_(handle) {}
    int handle_ = -1;
};

// 0 or the error.
int rename_file(const std::string& from, const std::string& to);
int remove_file(const std::string& path);
// Makes the folder; one that exists already is no failure.
int make_folder(const std::string& path);
// The names in a folder (without "." and ".."); false when it cannot be
// listed.
bool names_in_folder(const std::string& path, std::vector<std::string>& names);

// The wall clock's seconds, and the local time of a moment.
std::int64_t seconds_now();
std::tm local_time(std::time_t moment);
// Calendar arithmetic with no time zone: the moment of a date and time
// taken as UTC (fields out of range carried over), and back.
std::time_t calendar_moment(std::tm time);
std::tm calendar_time(std::time_t moment);

// The process's current folder, and the mask of the permissions its new
// files are denied (the browser's entry sets both; 0 or the error).
int change_folder(const std::string& path);
// The current folder's full name ("" when it cannot be told).
std::string current_folder();
void set_file_mask(unsigned mask);

// Where a program the player starts himself keeps its files, on a system
// where no launcher says it (Windows): the editions' data in data/ beside
// the program, and the player's folder beside the program when that can
// be written (an unpacked zip), else the system's folder of the player's
// own data (%APPDATA%\Kelvoran), made when missing. Empty where the
// launcher decides (POSIX: the data named by --data, the player's folder
// the current directory).
struct ProgramFolders {
    std::string data;
    std::string player;
};
ProgramFolders program_folders();

// Whether the standard input and output are both a terminal.
bool standard_streams_are_terminal();

// The game's error number of a system error.
int error_from_system(int system_error);

}  // namespace kel::platform
