#include "replay/recording_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "base/folders.h"

namespace kel {

namespace {

// YYYYMMDD-HHMMSS-NN.rec
bool is_recording_name(std::string_view n) {
    if (n.size() != 22 || !n.ends_with(".rec") || n[8] != '-' || n[15] != '-') return false;
    for (std::size_t i = 0; i < 18; ++i)
        if (i != 8 && i != 15 && !std::isdigit(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

}  // namespace

void RecordingFile::write(std::string_view text) {
    if (file_.is_open() && file_.write_all(text) != 0) file_ = platform::OpenFile();
}

std::vector<std::string> recordings_in(const std::string& folder) {
    std::vector<std::string> names;
    std::vector<std::string> all;
    platform::names_in_folder(data_path(folder), all);
    for (std::string& name : all)
        if (is_recording_name(name)) names.push_back(std::move(name));
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<RecordingFile> new_recording(const std::string& folder, int keep) {
    const std::string dir = data_path(folder);
    if (platform::make_folder(dir) != 0) return nullptr;
    const std::tm local = platform::local_time(std::time(nullptr));
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::unique_ptr<RecordingFile> file;
    for (int n = 0; n < 100 && !file; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s-%02d.rec", stamp, n);
        const std::string path = dir + "/" + name;
        int error = 0;
        bool exists = false;
        platform::OpenFile made = platform::OpenFile::new_file(path, error, &exists);
        if (made.is_open()) file = std::make_unique<RecordingFile>(std::move(made), path);
        else if (!exists) return nullptr;
    }
    if (!file) return nullptr;
    auto names = recordings_in(folder);
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < names.size(); ++i)
        platform::remove_file(dir + "/" + names[i]);
    return file;
}

}  // namespace kel
