#include "base/file_tap.h"

#include "base/atomic_write.h"
#include "base/file_cache.h"
#include "base/folders.h"

namespace kel {

namespace {
thread_local FileTap* t_file_tap = nullptr;
}

FileTapInUse::FileTapInUse(FileTap& tap) : previous_(t_file_tap) { t_file_tap = &tap; }
FileTapInUse::~FileTapInUse() { t_file_tap = previous_; }

std::shared_ptr<const std::string> read_file_shared(const std::string& name, int* error, FileKind kind) {
    if (t_file_tap) return t_file_tap->read(name, error, kind);
    return FileTap::pass_read(name, error, kind);
}

std::optional<std::string> read_file_bytes(const std::string& name, int* error, FileKind kind) {
    auto bytes = read_file_shared(name, error, kind);
    if (!bytes) return std::nullopt;
    return *bytes;
}

int write_text_file(const std::string& name, const std::vector<std::string>& lines) {
    if (t_file_tap) return t_file_tap->write(name, lines);
    return FileTap::pass_write(name, lines);
}

std::shared_ptr<const std::string> FileTap::pass_read(const std::string& name, int* error, FileKind kind) {
    return read_from_disk(data_path(name), error, kind);
}

int FileTap::pass_write(const std::string& name, const std::vector<std::string>& lines) {
    return write_file_whole(data_path(name), lines);
}

}  // namespace kel
