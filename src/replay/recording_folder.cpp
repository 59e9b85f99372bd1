/*
 * Claims a fresh file in the recordings folder and hands it back as a RecordingFile that owns the
 * open descriptor, then deletes the oldest beyond the number to keep. Deleting relies on
 * recordings_in listing names in order of time, and is_recording_name holds other files out of
 * that list, so they are not deleted.
 */
#include "replay/recording_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "base/text_file.h"

namespace kel {

namespace {

// YYYYMMDD-HHMMSS-NN.rec
bool is_recording_name(std::string_view n) {
    // The length is tested first, so positions 8 and 15 exist when they are read.
    if (n.size() != 22 || !n.ends_with(".rec") || n[8] != '-' || n[15] != '-') return false;
    for (std::size_t i = 0; i < 18; ++i)
        if (i != 8 && i != 15 && !std::isdigit(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

}  // namespace

RecordingFile::~RecordingFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RecordingFile::write(std::string_view text) {
    while (fd_ >= 0 && !text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd_);
            // With fd_ at -1 later writes do nothing and the destructor has nothing to close.
            fd_ = -1;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::vector<std::string> recordings_in(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(data_path(folder).c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d))
        if (is_recording_name(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    // The digits have fixed widths, so the order of the text is the order of the times.
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<RecordingFile> new_recording(const std::string& folder, int keep) {
    const std::string dir = data_path(folder);
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return nullptr;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::unique_ptr<RecordingFile> file;
    for (int n = 0; n < 100 && !file; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s-%02d.rec", stamp, n);
        const std::string path = dir + "/" + name;
        // O_EXCL makes open fail on a name already taken, so no recording is overwritten and the
        // next number is tried.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) file = std::make_unique<RecordingFile>(fd, path);
        else if (errno != EEXIST) return nullptr;
    }
    if (!file) return nullptr;
    auto names = recordings_in(folder);
    // Adding keep to i avoids unsigned wrap when fewer files exist; 52 names with keep 50 lose the
    // first two.
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < names.size(); ++i)
        ::unlink((dir + "/" + names[i]).c_str());
    return file;
}

}  // namespace kel
