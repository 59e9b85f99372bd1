#include "base/text_file.h"

#include "base/catalogue.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "base/decimal.h"
#include "base/program.h"

namespace kel {

thread_local std::function<int(std::string_view)> file_fault_hook;

int error_from_errno(int err) {
    switch (err) {
        case ENOENT:
            return error_file_not_found;
        case ENOTDIR:
        case ENAMETOOLONG:
            return error_path_not_found;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return error_access_denied;
        case ENOSPC:
        case EDQUOT:
            return error_disk_write;
        default:
            return error_file_not_found;
    }
}

namespace {

// The pictures are read again for every screen, hundreds of times a game.
// Their bytes are kept, and used again while the file is still the same
// one, unchanged: same device, inode, size and change times. A file that
// has gone or changed is read afresh, so what the game shows and the
// errors it stops with are those of reading the file each time. File
// times tick coarsely (a few milliseconds), so two writes of the same size
// could leave the same times: a file changed in the last second is read
// again every time instead of kept. Only files of a picture's size are
// kept, so the cache stays small whatever lies in the folder.
struct CachedFile {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime;
    timespec ctime;
    std::shared_ptr<const std::string> bytes;
};

// One cache for all the games of the process, whatever thread plays them,
// in parts by the name's hash, each with its own mutex, so that games on
// many threads seldom wait for each other. A part holds a limited number
// of files and bytes; when a file more would pass either, the files kept
// longest go first (a game's folder is some 35 files and 80 KB, so many
// folders' pictures stay kept side by side).
struct CachePart {
    std::mutex mutex;
    std::unordered_map<std::string, CachedFile> files;
    std::deque<std::string> order;  // names as they were kept, oldest first
    std::size_t bytes = 0;
};
constexpr std::size_t cache_parts = 16;
constexpr std::size_t part_file_limit = 256;
constexpr std::size_t part_byte_limit = 1024 * 1024;

CachePart& cache_part(const std::string& name) {
    static CachePart parts[cache_parts];
    return parts[std::hash<std::string>{}(name) % cache_parts];
}

void forget(CachePart& part, const std::string& name) {
    if (auto it = part.files.find(name); it != part.files.end()) {
        part.bytes -= it->second.bytes->size();
        part.files.erase(it);
    }
}

void keep(CachePart& part, const std::string& name, CachedFile file) {
    forget(part, name);
    const std::size_t size = file.bytes->size();
    while (!part.order.empty() &&
           (part.order.size() >= part_file_limit || part.bytes + size > part_byte_limit)) {
        forget(part, part.order.front());
        part.order.pop_front();
    }
    part.bytes += size;
    part.files.emplace(name, std::move(file));
    part.order.push_back(name);
}

thread_local std::string t_data_folder;

// The files this thread's game has taken from the cache, while a
// DataFilesHeldForGame says they may be used again unlooked at.
thread_local std::unordered_map<std::string, std::shared_ptr<const std::string>>* t_held_files = nullptr;

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool unchanged(const CachedFile& c, const struct stat& st) {
    return c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size && same_time(c.mtime, st.st_mtim) &&
           same_time(c.ctime, st.st_ctim);
}

// What the game refuses to read: anything but a regular file (a FIFO
// would block, a device or a directory has no text), or a file above the
// limit; 0 when the file may be read.
int refusal(const struct stat& st, std::size_t limit) {
    if (!S_ISREG(st.st_mode)) return error_access_denied;
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > limit) return error_disk_read;
    return 0;
}

std::shared_ptr<const std::string> fail_with(int* error, int code) {
    if (error) *error = code;
    return nullptr;
}

}  // namespace

DataFolderInUse::DataFolderInUse(std::string folder) : previous_(std::move(t_data_folder)) {
    t_data_folder = std::move(folder);
}
DataFolderInUse::~DataFolderInUse() { t_data_folder = std::move(previous_); }

std::string edition_file(const std::string& name) {
    const std::string& folder = edition_data_folder();
    if (folder.empty() || name.starts_with('/')) return name;
    return folder + "/" + name;
}

std::string name_in_edition(const std::string& file) {
    const std::string& folder = edition_data_folder();
    if (folder.empty() || file.size() <= folder.size() + 1 || !file.starts_with(folder) || file[folder.size()] != '/')
        return file;
    return file.substr(folder.size() + 1);
}

std::string data_path(const std::string& name) {
    if (t_data_folder.empty() || name.starts_with('/')) return name;
    return t_data_folder + "/" + name;
}

namespace {
thread_local FileTap* t_file_tap = nullptr;
}

FileTapInUse::FileTapInUse(FileTap& tap) : previous_(t_file_tap) { t_file_tap = &tap; }
FileTapInUse::~FileTapInUse() { t_file_tap = previous_; }

DataFilesHeldForGame::DataFilesHeldForGame(bool hold) {
    if (hold && !t_held_files) {
        t_held_files = new std::unordered_map<std::string, std::shared_ptr<const std::string>>;
        owner_ = true;
    }
}

DataFilesHeldForGame::~DataFilesHeldForGame() {
    if (!owner_) return;
    delete t_held_files;
    t_held_files = nullptr;
}

std::shared_ptr<const std::string> read_file_shared(const std::string& file_name, int* error, std::size_t limit) {
    if (t_file_tap) return t_file_tap->read(file_name, error, limit);
    return FileTap::pass_read(file_name, error, limit);
}

int write_text_file(const std::string& file_name, const std::vector<std::string>& lines) {
    if (t_file_tap) return t_file_tap->write(file_name, lines);
    return FileTap::pass_write(file_name, lines);
}

std::shared_ptr<const std::string> FileTap::pass_read(const std::string& file_name, int* error, std::size_t limit) {
    const std::string name = data_path(file_name);
    // Only data files are held: the game's own files (read with a smaller
    // limit) may be written by another game at any time.
    const bool held = t_held_files && limit == data_file_limit;
    if (held)
        if (auto it = t_held_files->find(name); it != t_held_files->end()) return it->second;
    // A look at the name first: a FIFO or a device is never even opened
    // (opening some devices does something), and a kept file is not read.
    struct stat now {};
    if (::stat(name.c_str(), &now) != 0) return fail_with(error, error_from_errno(errno));
    if (int refused = refusal(now, limit)) return fail_with(error, refused);
    CachePart& part = cache_part(name);
    {
        std::lock_guard lock(part.mutex);
        if (auto it = part.files.find(name); it != part.files.end() && unchanged(it->second, now)) {
            if (held) t_held_files->emplace(name, it->second.bytes);
            return it->second.bytes;
        }
    }

    // Opened without waiting, in case the name was changed into a FIFO
    // since the look; what was opened is checked again before a byte is read.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail_with(error, error_from_errno(errno));
    struct stat st {};
    int refused = ::fstat(fd, &st) != 0 ? error_disk_read : refusal(st, limit);
    if (refused) {
        ::close(fd);
        return fail_with(error, refused);
    }
    // A regular file: its reads do not block, and need no flag for it.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return fail_with(error, error_disk_read);
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        // A file that grows while it is read is cut off at the limit too.
        if (bytes.size() > limit) {
            ::close(fd);
            return fail_with(error, error_disk_read);
        }
    }
    ::close(fd);
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    // Kept only when what was read is the whole of the file as it stands,
    // the file is of a picture's size, and it has not been touched for a
    // second.
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    std::lock_guard lock(part.mutex);
    if (static_cast<off_t>(shared->size()) == st.st_size && shared->size() <= kept_file_limit &&
        st.st_ctim.tv_sec + 1 < clock.tv_sec) {
        keep(part, name, CachedFile{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, shared});
        if (held) t_held_files->emplace(name, shared);
    } else {
        forget(part, name);
    }
    return shared;
}

std::optional<std::string> read_file_bytes(const std::string& name, int* error, std::size_t limit) {
    auto bytes = read_file_shared(name, error, limit);
    if (!bytes) return std::nullopt;
    return *bytes;
}

TextFile::TextFile(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)), data_(*bytes_) {
    // Byte 26 ends a text file.
    if (auto eof_mark = data_.find('\x1a'); eof_mark != std::string_view::npos) data_ = data_.substr(0, eof_mark);
}

TextFile TextFile::from_bytes(std::string bytes) {
    return TextFile(std::make_shared<const std::string>(std::move(bytes)));
}

TextFile TextFile::open(const std::string& name, std::source_location where) {
    int error = 0;
    auto f = try_open(name, &error);
    if (!f) run_time_error(error, where);
    return std::move(*f);
}

std::optional<TextFile> TextFile::try_open(const std::string& name, int* error, std::size_t limit) {
    auto bytes = read_file_shared(name, error, limit);
    if (!bytes) return std::nullopt;
    return TextFile(std::move(bytes));
}

bool TextFile::eof() const { return pos_ >= data_.size(); }

void TextFile::skip_line_end() {
    if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
}

std::string TextFile::read_line() {
    std::string line;
    read_line(line);
    return line;
}

void TextFile::read_line(std::string& line) {
    // A line ends at CR or LF, whichever comes first.
    const char* begin = data_.data() + pos_;
    const std::size_t left = data_.size() - pos_;
    const void* cr = std::memchr(begin, '\r', std::min(left, line_scan));
    std::size_t length = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : std::min(left, line_scan);
    if (const void* lf = std::memchr(begin, '\n', length)) length = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
    // Past the scan limit (a line longer than any the game keeps) the end
    // is looked for byte by byte.
    if (!cr && length == line_scan)
        while (length < left && begin[length] != '\r' && begin[length] != '\n') ++length;
    line.assign(begin, std::min(length, max_line));
    pos_ += length;
    skip_line_end();
}

std::optional<std::int32_t> TextFile::try_read_int() {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (pos_ < data_.size() && blank(data_[pos_])) ++pos_;
    if (pos_ >= data_.size()) return 0;
    std::size_t start = pos_;
    while (pos_ < data_.size() && !blank(data_[pos_])) ++pos_;
    std::string_view word(data_.data() + start, pos_ - start);
    // The rest of the number's line is skipped.
    while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n') ++pos_;
    skip_line_end();

    return parse_signed_decimal(word);
}

std::int32_t TextFile::read_int(std::source_location where) {
    auto v = try_read_int();
    if (!v) run_time_error(error_invalid_numeric, where);
    return *v;
}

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
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return 0;
        if (!S_ISLNK(st.st_mode)) return linked && !S_ISREG(st.st_mode) ? error_access_denied : 0;
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0) return error_from_errno(errno);
        if (static_cast<std::size_t>(n) >= sizeof target) return error_path_not_found;
        std::string next(target, static_cast<std::size_t>(n));
        if (!next.starts_with('/'))
            if (auto slash = path.find_last_of('/'); slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        path = std::move(next);
        linked = true;
    }
    return error_path_not_found;
}

}  // namespace

namespace {
int remove_stale_temporaries_in(const std::string& dir);
}  // namespace

int FileTap::pass_write(const std::string& file_name, const std::vector<std::string>& lines) {
    const std::string given = data_path(file_name);
    // What this game writes it reads afresh.
    if (t_held_files) t_held_files->erase(given);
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
    if (name != given) remove_stale_temporaries_in(dir);
    std::string tmp = dir + "/." + base + ".tmpXXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return error_from_errno(errno);
    // mkstemp makes the file for its owner alone. A file replaced keeps
    // its group (first, as a change of group may clear the set-group bit)
    // and its permissions; a new file gets what the umask leaves.
    struct stat old {};
    if (::stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (old.st_gid != ::getegid() && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Not a member of that group: the file gets the writer's own.
        }
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return error;
    };
    for (const auto& line : lines) {
        std::string out = line + "\r\n";
        std::size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::write(fd, out.data() + done, out.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(error_from_errno(errno) == error_file_not_found ? error_disk_write
                                                                             : error_from_errno(errno));
            }
            done += static_cast<std::size_t>(n);
        }
        if (file_fault_hook)
            if (int e = file_fault_hook("write")) return fail(e);
    }
    if (::fsync(fd) != 0) return fail(error_disk_write);
    if (file_fault_hook)
        if (int e = file_fault_hook("rename")) return fail(e);
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return error_disk_write;
    }
    if (::rename(tmp.c_str(), name.c_str()) != 0) {
        int e = error_from_errno(errno);
        ::unlink(tmp.c_str());
        return e;
    }
    return 0;
}

}  // namespace kel

namespace kel {

namespace {

// ".NAME.tmpXXXXXX": the temporary names write_text_file makes.
bool is_temporary_name(std::string_view n) {
    constexpr std::string_view mark = ".tmp";
    constexpr std::size_t suffix = 6;
    if (n.size() < 1 + 1 + mark.size() + suffix || n[0] != '.') return false;
    if (n.substr(n.size() - suffix - mark.size(), mark.size()) != mark) return false;
    for (char c : n.substr(n.size() - suffix))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

namespace {

// The folders found with no temporary file at all, as they stood then:
// while a folder is still the same one, unchanged (a file made, renamed
// or removed in it changes its times), no writer can have left one since,
// and the next start need not list it again. As with the file cache, a
// folder changed in the last second is listed every time.
struct ClearFolder {
    dev_t dev;
    ino_t ino;
    timespec mtime;
    timespec ctime;
};
std::mutex clear_folders_mutex;
std::unordered_map<std::string, ClearFolder> clear_folders;

}  // namespace

int remove_stale_temporaries(const std::string& folder) { return remove_stale_temporaries_in(data_path(folder)); }

namespace {

int remove_stale_temporaries_in(const std::string& dir) {
    struct stat before {};
    const bool looked = ::stat(dir.c_str(), &before) == 0;
    if (looked) {
        std::lock_guard lock(clear_folders_mutex);
        if (auto it = clear_folders.find(dir); it != clear_folders.end()) {
            const ClearFolder& c = it->second;
            if (c.dev == before.st_dev && c.ino == before.st_ino && same_time(c.mtime, before.st_mtim) &&
                same_time(c.ctime, before.st_ctim))
                return 0;
            clear_folders.erase(it);
        }
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    const std::time_t now = std::time(nullptr);
    const std::time_t minute_ago = now - 60;
    int removed = 0;
    bool any_left = false;
    while (const dirent* e = ::readdir(d)) {
        if (!is_temporary_name(e->d_name)) continue;
        const std::string path = dir + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime >= minute_ago ||
            ::unlink(path.c_str()) != 0) {
            any_left = true;
            continue;
        }
        ++removed;
    }
    ::closedir(d);
    struct stat after {};
    if (looked && !any_left && ::stat(dir.c_str(), &after) == 0 && after.st_ctim.tv_sec + 1 < now) {
        std::lock_guard lock(clear_folders_mutex);
        // A process that plays in ever new folders keeps only so many.
        if (clear_folders.size() >= 1024) clear_folders.clear();
        clear_folders[dir] = ClearFolder{after.st_dev, after.st_ino, after.st_mtim, after.st_ctim};
    }
    return removed;
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) {
    fd_ = ::open(data_path(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) try_again();
}

bool FolderLock::try_again() {
    if (fd_ < 0) return true;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            elsewhere_ = false;
            return true;
        }
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            elsewhere_ = true;
            return false;
        }
        // No lock to be had in this folder: used without it.
        give_up();
        return true;
    }
}

void FolderLock::give_up() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    elsewhere_ = false;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kel
