// The game's calls of the operating system on Windows: the twin of
// platform_posix.cpp. Names are the game's UTF-8 (a Cyrillic save name
// too) and go to the system's wide calls; "/" separates folders as "\"
// does. Files are opened so that another process may read, write, rename
// or remove them meanwhile, as on POSIX systems, so that a file replaced
// while another game reads it is replaced. Windows has no permission bits
// nor owning groups: a new file takes its folder's access rules, and the
// calls about them do nothing. Symbolic links, which Windows grants only
// to administrators and developers, are looked through, not followed hop
// by hop: a link written over is replaced by the file.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "base/platform.h"
#include "base/program.h"

namespace kel::platform {

int error_from_system(int err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND: return error_file_not_found;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_DIRECTORY:
        case ERROR_INVALID_DRIVE:
        case ERROR_NO_UNICODE_TRANSLATION: return error_path_not_found;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return error_access_denied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return error_disk_write;
        default: return error_file_not_found;
    }
}

namespace {

int last_error() { return error_from_system(static_cast<int>(GetLastError())); }

// The wide form of a name: the game's UTF-8, or else the system's code
// page, in which the command line's names come.
bool wide(const std::string& utf8, std::wstring& out) {
    out.clear();
    if (utf8.empty()) return true;
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // Not UTF-8: a name of the command line, in the system's own code page.
    const UINT page = n > 0 ? CP_UTF8 : CP_ACP;
    const DWORD flags = n > 0 ? MB_ERR_INVALID_CHARS : 0;
    const int m = MultiByteToWideChar(page, flags, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (m <= 0) return false;
    out.resize(static_cast<std::size_t>(m));
    MultiByteToWideChar(page, flags, utf8.data(), static_cast<int>(utf8.size()), out.data(), m);
    return out.find(L'\0') == std::wstring::npos;
}

std::string narrow(const wchar_t* name) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, -1, out.data(), n, nullptr, nullptr);
    return out;
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows' clock counts 100 ns from 1601; the game's seconds from 1970.
constexpr std::int64_t ticks_per_second = 10'000'000;
constexpr std::int64_t ticks_to_1970 = 116'444'736'000'000'000LL;
void split_ticks(std::int64_t ticks, std::int64_t& s, std::int64_t& ns) {
    ticks -= ticks_to_1970;
    s = ticks / ticks_per_second;
    ns = (ticks % ticks_per_second) * 100;
    if (ns < 0) {
        --s;
        ns += 1'000'000'000;
    }
}
std::int64_t ticks_of(FILETIME t) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

int look_of_handle(HANDLE h, FileLook& look) {
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD type = GetFileType(h);
    look = FileLook{};
    if (type != FILE_TYPE_DISK) {
        look.type = FileLook::Type::other;  // the console, a pipe, a device
        return 0;
    }
    if (!GetFileInformationByHandle(h, &info)) return last_error();
    FILE_BASIC_INFO basic{};
    std::int64_t changed = ticks_of(info.ftLastWriteTime);
    if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        changed = static_cast<std::int64_t>(basic.ChangeTime.QuadPart);
    look.type = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileLook::Type::folder : FileLook::Type::regular;
    look.stamp.device = info.dwVolumeSerialNumber;
    look.stamp.number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    look.stamp.size =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    split_ticks(ticks_of(info.ftLastWriteTime), look.stamp.modified_s, look.stamp.modified_ns);
    split_ticks(changed, look.stamp.changed_s, look.stamp.changed_ns);
    look.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    return 0;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A file descriptor of the C library for a handle (closing it closes the
// handle), -1 when the handle is none.
int descriptor_of(HANDLE h, int flags) {
    if (h == INVALID_HANDLE_VALUE) return -1;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
    if (fd < 0) CloseHandle(h);
    return fd;
}

HANDLE open_for_writing(const std::string& path, DWORD disposition, DWORD attributes, int& error, bool* exists) {
    std::wstring name;
    if (!wide(path, name)) {
        error = error_path_not_found;
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, share_all, nullptr, disposition, attributes, nullptr);
    const DWORD why = GetLastError();
    error = h == INVALID_HANDLE_VALUE ? error_from_system(static_cast<int>(why)) : 0;
    if (exists) *exists = h == INVALID_HANDLE_VALUE && (why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS);
    return h;
}

// Letters for the temporary names, drawn from the clock and a counter.
char name_letter(std::uint64_t& state) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return letters[(state >> 33) % (sizeof letters - 1)];
}

}  // namespace

int look_at(const std::string& path, FileLook& look) {
    std::wstring name;
    if (!wide(path, name)) return error_path_not_found;
    // No access asked: a device's name is looked at, never opened for use.
    const HANDLE h =
        CreateFileW(name.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    const int e = look_of_handle(h, look);
    CloseHandle(h);
    return e;
}

int look_at_link(const std::string& path, FileLook& look) { return look_at(path, look); }

int read_link(const std::string&, std::string&) { return error_path_not_found; }

OpenFile::~OpenFile() {
    if (handle_ >= 0) _close(handle_);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) _close(handle_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

OpenFile OpenFile::for_reading(const std::string& path, int& error) {
    std::wstring name;
    if (!wide(path, name)) {
        error = error_path_not_found;
        return OpenFile();
    }
    const HANDLE h =
        CreateFileW(name.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = h == INVALID_HANDLE_VALUE ? last_error() : 0;
    return OpenFile(descriptor_of(h, _O_RDONLY | _O_BINARY));
}

OpenFile OpenFile::new_file(const std::string& path, int& error, bool* exists) {
    const HANDLE h = open_for_writing(path, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, error, exists);
    return OpenFile(descriptor_of(h, _O_WRONLY | _O_BINARY));
}

OpenFile OpenFile::temporary(std::string& pattern, int& error) {
    constexpr std::string_view mark = "XXXXXX";
    if (!pattern.ends_with(mark)) {
        error = error_path_not_found;
        return OpenFile();
    }
    static std::uint64_t state = 0;
    state ^= GetTickCount64() ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = pattern.size() - mark.size(); i < pattern.size(); ++i) pattern[i] = name_letter(state);
        bool exists = false;
        const HANDLE h = open_for_writing(pattern, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, error, &exists);
        if (h != INVALID_HANDLE_VALUE) return OpenFile(descriptor_of(h, _O_WRONLY | _O_BINARY));
        if (!exists) return OpenFile();
    }
    return OpenFile();
}

// A folder is locked through a file of its own in the system's temporary
// folder, named by the folder's identity (its volume and file number, the
// same whatever name leads to it): the system's byte-range locks hold only
// files, and the player's folder keeps no file of the lock's.
OpenFile OpenFile::folder(const std::string& path) {
    std::wstring name;
    if (!wide(path, name)) return OpenFile();
    const HANDLE dir =
        CreateFileW(name.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return OpenFile();
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(dir, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(dir);
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (!known || n == 0 || n > MAX_PATH) return OpenFile();
    wchar_t lock[MAX_PATH + 64];
    swprintf(lock, sizeof lock / sizeof *lock, L"%lskelvoran-lock-%08lx-%08lx%08lx", temp,
             static_cast<unsigned long>(info.dwVolumeSerialNumber), static_cast<unsigned long>(info.nFileIndexHigh),
             static_cast<unsigned long>(info.nFileIndexLow));
    const HANDLE h = CreateFileW(lock, GENERIC_WRITE, share_all, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    return OpenFile(descriptor_of(h, _O_WRONLY | _O_BINARY));
}

int OpenFile::look(FileLook& look) const { return look_of_handle(handle_of(handle_), look); }

// Windows never opens a file without waiting: nothing to change.
void OpenFile::reads_wait() {}

std::ptrdiff_t OpenFile::read(char* into, std::size_t size, int& error) {
    DWORD got = 0;
    const DWORD asked = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(handle_of(handle_), into, asked, &got, nullptr)) {
        if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
        error = last_error();
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

int OpenFile::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD put = 0;
        const DWORD asked = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        if (!WriteFile(handle_of(handle_), bytes.data(), asked, &put, nullptr)) return last_error();
        // A write that takes nothing would never end.
        if (put == 0) return error_disk_write;
        bytes.remove_prefix(put);
    }
    return 0;
}

int OpenFile::sync() { return FlushFileBuffers(handle_of(handle_)) ? 0 : last_error(); }

void OpenFile::take_group_and_mode(const FileLook&) {}

void OpenFile::take_default_mode() {}

int OpenFile::close() {
    const int fd = handle_;
    handle_ = -1;
    return _close(fd) != 0 ? error_disk_write : 0;
}

OpenFile::Lock OpenFile::try_lock() {
    OVERLAPPED at{};
    if (LockFileEx(handle_of(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return Lock::taken;
    const DWORD why = GetLastError();
    return why == ERROR_LOCK_VIOLATION || why == ERROR_IO_PENDING ? Lock::held_elsewhere : Lock::unavailable;
}

// The replacing rename: the old file goes and the new one takes its name
// in one step, written through to the disk.
int rename_file(const std::string& from, const std::string& to) {
    std::wstring a, b;
    if (!wide(from, a) || !wide(to, b)) return error_path_not_found;
    return MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : last_error();
}

int remove_file(const std::string& path) {
    std::wstring name;
    if (!wide(path, name)) return error_path_not_found;
    return DeleteFileW(name.c_str()) ? 0 : last_error();
}

int make_folder(const std::string& path) {
    std::wstring name;
    if (!wide(path, name)) return error_path_not_found;
    if (CreateDirectoryW(name.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return last_error();
}

bool names_in_folder(const std::string& path, std::vector<std::string>& names) {
    std::wstring pattern;
    if (!wide(path, pattern)) return false;
    pattern += L"\\*";
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(narrow(found.cFileName));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return true;
}

std::int64_t seconds_now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    std::int64_t s = 0, ns = 0;
    split_ticks(ticks_of(now), s, ns);
    return s;
}

std::tm local_time(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

int change_folder(const std::string& path) {
    std::wstring name;
    if (!wide(path, name)) return error_path_not_found;
    return SetCurrentDirectoryW(name.c_str()) ? 0 : last_error();
}

std::string current_folder() {
    wchar_t buf[4096];
    const DWORD n = GetCurrentDirectoryW(4096, buf);
    return n > 0 && n < 4096 ? narrow(buf) : std::string();
}

void set_file_mask(unsigned mask) { _umask(static_cast<int>(mask)); }

std::time_t calendar_moment(std::tm time) { return _mkgmtime(&time); }

std::tm calendar_time(std::time_t moment) {
    std::tm out{};
    gmtime_s(&out, &moment);
    return out;
}

namespace {

// The folder the program stands in, "" when the system does not say.
std::wstring program_folder() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring{} : path.substr(0, slash);
}

bool is_folder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether a new file can be made in the folder (one is made and goes at
// once).
bool can_write_in(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\.kelvoran.write-check";
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// Whether the folder lies in the system's temporary folder (where
// Explorer unpacks a program started from inside its zip, and whence it
// is removed).
bool in_temporary_folder(const std::wstring& folder) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return false;
    wchar_t a[MAX_PATH + 1], b[MAX_PATH + 1];
    if (!GetLongPathNameW(temp, a, MAX_PATH + 1) || !GetLongPathNameW(folder.c_str(), b, MAX_PATH + 1)) return false;
    std::wstring t = a, f = b;
    for (auto* s : {&t, &f})
        for (auto& c : *s) c = static_cast<wchar_t>(towlower(c));
    if (!t.empty() && t.back() != L'\\') t += L'\\';
    return (f + L'\\').starts_with(t);
}

}  // namespace

ProgramFolders program_folders() {
    ProgramFolders out;
    const std::wstring home = program_folder();
    if (home.empty()) return out;
    if (is_folder(home + L"\\data")) out.data = narrow((home + L"\\data").c_str());
    if (can_write_in(home) && !in_temporary_folder(home)) {
        out.player = narrow(home.c_str());
        return out;
    }
    const wchar_t* roaming = _wgetenv(L"APPDATA");
    if (!roaming || !*roaming) return out;
    const std::wstring mine = std::wstring(roaming) + L"\\Kelvoran";
    CreateDirectoryW(mine.c_str(), nullptr);
    if (is_folder(mine)) out.player = narrow(mine.c_str());
    return out;
}

bool standard_streams_are_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
           GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

}  // namespace kel::platform

#if defined(__MINGW32__)
// A thread's thread_local objects end, under MinGW-w64's winpthreads, in two
// thread-specific keys' destructors, run in the order the keys were made:
// libgcc's emulated TLS frees the thread's blocks of storage, libstdc++ runs
// the objects' destructors. The emulated TLS makes its key at the first
// thread_local touched, before any destructor is registered, so the storage
// went first and every destructor then ran on freed memory: a game played on
// a thread of its own ended in a page fault in free(). One destructor
// registered before any thread_local is touched makes libstdc++'s key the
// first, so the objects end before their storage does.
extern "C" int __cxa_thread_atexit(void (*)(void*), void*, void*);
extern "C" void* __dso_handle;

namespace {

void nothing_to_end(void*) {}

[[gnu::constructor(101)]] void thread_objects_end_before_their_storage() {
    __cxa_thread_atexit(nothing_to_end, nullptr, &__dso_handle);
}

}  // namespace
#endif
