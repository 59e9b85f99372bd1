// The game's calls of the operating system on POSIX systems (Linux, the
// BSDs, macOS, and the browser's Emscripten, which offers the same calls).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform.h"
#include "base/program.h"

namespace kel::platform {

int error_from_system(int err) {
    switch (err) {
        case ENOENT: return error_file_not_found;
        case ENOTDIR:
        case ENAMETOOLONG: return error_path_not_found;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return error_access_denied;
        case ENOSPC:
        case EDQUOT: return error_disk_write;
        default: return error_file_not_found;
    }
}

namespace {

// Must follow the failed call directly, since another system call may overwrite errno.
int last_error() { return error_from_system(errno); }

FileLook look_of(const struct stat& st) {
    FileLook look;
    look.type = S_ISREG(st.st_mode)   ? FileLook::Type::regular
                : S_ISDIR(st.st_mode) ? FileLook::Type::folder
                : S_ISLNK(st.st_mode) ? FileLook::Type::link
                                      : FileLook::Type::other;
    // The change time is kept too, because a program can set the modification time back after a
    // write but not the change time.
    look.stamp = FileStamp{static_cast<std::uint64_t>(st.st_dev),
                           static_cast<std::uint64_t>(st.st_ino),
                           static_cast<std::int64_t>(st.st_size),
                           st.st_mtim.tv_sec,
                           st.st_mtim.tv_nsec,
                           st.st_ctim.tv_sec,
                           st.st_ctim.tv_nsec};
    // Drops the file type bits: 0100644 becomes 0644.
    look.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    look.group = static_cast<std::uint32_t>(st.st_gid);
    return look;
}

}  // namespace

int look_at(const std::string& path, FileLook& look) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return last_error();
    look = look_of(st);
    return 0;
}

int look_at_link(const std::string& path, FileLook& look) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return last_error();
    look = look_of(st);
    return 0;
}

int read_link(const std::string& path, std::string& target) {
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n < 0) return last_error();
    // readlink cuts a long target without saying so, so a full buffer counts as a failure: 4095
    // bytes pass, 4096 do not.
    if (static_cast<std::size_t>(n) >= sizeof buf) return error_path_not_found;
    target.assign(buf, static_cast<std::size_t>(n));
    return 0;
}

OpenFile::~OpenFile() {
    if (handle_ >= 0) ::close(handle_);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    // Without this test, moving a file onto itself would close its handle and lose it.
    if (this != &other) {
        if (handle_ >= 0) ::close(handle_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

OpenFile OpenFile::for_reading(const std::string& path, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    error = fd < 0 ? last_error() : 0;
    return OpenFile(fd);
}

OpenFile OpenFile::new_file(const std::string& path, int& error, bool* exists) {
    // O_EXCL makes the check and the creation one step, so of two writers with the same name only
    // one gets the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    error = fd < 0 ? last_error() : 0;
    // errno is still the one open left, as last_error only reads it.
    if (exists) *exists = fd < 0 && errno == EEXIST;
    return OpenFile(fd);
}

OpenFile OpenFile::temporary(std::string& pattern, int& error) {
    // mkstemp writes the chosen letters into the caller's string, which afterwards holds the name
    // needed to rename or remove the file.
    const int fd = ::mkstemp(pattern.data());
    error = fd < 0 ? last_error() : 0;
    return OpenFile(fd);
}

OpenFile OpenFile::folder(const std::string& path) {
    // O_DIRECTORY makes the open fail on anything but a folder. No error is passed on; the caller
    // sees it from is_open().
    return OpenFile(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int OpenFile::look(FileLook& look) const {
    struct stat st {};
    if (::fstat(handle_, &st) != 0) return last_error();
    look = look_of(st);
    return 0;
}

void OpenFile::reads_wait() {
    // F_SETFL replaces the flags as a whole, so the present ones are read first and only
    // O_NONBLOCK is taken out.
    if (const int flags = ::fcntl(handle_, F_GETFL); flags >= 0) ::fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK);
}

std::ptrdiff_t OpenFile::read(char* into, std::size_t size, int& error) {
    for (;;) {
        const ssize_t n = ::read(handle_, into, size);
        // A signal came before any byte was read, so the read is simply made again. A read that
        // gives fewer bytes than asked is returned as it is.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = last_error();
        return n;
    }
}

int OpenFile::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(handle_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        // A write that takes nothing would never end.
        if (n == 0) return error_disk_write;
        // The system may take only part: if 4 of 10 bytes went out, the next round writes the
        // other 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int OpenFile::sync() { return ::fsync(handle_) != 0 ? last_error() : 0; }

void OpenFile::take_group_and_mode(const FileLook& of) {
    // The group first, as a change of group may clear the set-group bit.
    if (of.group != static_cast<std::uint32_t>(::getegid()) &&
        ::fchown(handle_, static_cast<uid_t>(-1), static_cast<gid_t>(of.group)) != 0) {
        // Not a member of that group: the file keeps the writer's own.
    }
    ::fchmod(handle_, static_cast<mode_t>(of.mode & 07777));
}

void OpenFile::take_default_mode() {
    // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the file gets 0644, in place of the 0600 mkstemp gives.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(handle_, 0666 & ~mask);
}

int OpenFile::close() {
    const int fd = handle_;
    // The handle is forgotten before the close, even one that fails, so the destructor does not
    // close the same number again when it may already belong to another file.
    handle_ = -1;
    return ::close(fd) != 0 ? last_error() : 0;
}

OpenFile::Lock OpenFile::try_lock() {
    for (;;) {
        // The lock belongs to this opening of the folder, so taking it again through the same
        // handle succeeds, while a second opening is refused even within one process.
        if (::flock(handle_, LOCK_EX | LOCK_NB) == 0) return Lock::taken;
        if (errno == EINTR) continue;
        // Only EWOULDBLOCK means that waiting can help. Other errors, such as a file system
        // without locks, give unavailable, on which FolderLock goes on without one.
        return errno == EWOULDBLOCK ? Lock::held_elsewhere : Lock::unavailable;
    }
}

int rename_file(const std::string& from, const std::string& to) {
    // An existing file under the new name is replaced in one step, so a reader finds either the
    // old file or the new one. Both names must lie on one file system.
    return ::rename(from.c_str(), to.c_str()) != 0 ? last_error() : 0;
}

int remove_file(const std::string& path) { return ::unlink(path.c_str()) != 0 ? last_error() : 0; }

int make_folder(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST ? last_error() : 0;
}

bool names_in_folder(const std::string& path, std::vector<std::string>& names) {
    DIR* d = ::opendir(path.c_str());
    if (!d) return false;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        // Names are added after those the list already holds, in the system's own order, which is
        // not sorted.
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(d);
    return true;
}

std::int64_t seconds_now() {
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    return clock.tv_sec;
}

std::tm local_time(std::time_t moment) {
    std::tm local{};
    // localtime_r fills this thread's own struct, where localtime would share one buffer between
    // games on several threads.
    localtime_r(&moment, &local);
    return local;
}

int change_folder(const std::string& path) { return ::chdir(path.c_str()) != 0 ? last_error() : 0; }

std::string current_folder() {
    char buf[4096];
    // getcwd fails when the name and its closing zero do not fit in the buffer, which gives "".
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

void set_file_mask(unsigned mask) { ::umask(static_cast<mode_t>(mask)); }

// timegm normalizes the struct it is given, here the function's own copy: 32 January counts as 1
// February, and the caller's fields stay as they were.
std::time_t calendar_moment(std::tm time) { return timegm(&time); }

std::tm calendar_time(std::time_t moment) {
    std::tm out{};
    gmtime_r(&moment, &out);
    return out;
}

// The launcher (tools/play, the installed one) says where the files are.
ProgramFolders program_folders() { return {}; }

// Redirecting either stream to a file or a pipe is enough to make this false.
bool standard_streams_are_terminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

}  // namespace kel::platform
