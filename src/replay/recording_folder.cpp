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
    // The length is tested first, so positions 8 and 15 exist when they are read.
    if (n.size() != 22 || !n.ends_with(".rec") || n[8] != '-' || n[15] != '-') return false;
    for (std::size_t i = 0; i < 18; ++i)
        if (i != 8 && i != 15 && !std::isdigit(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

}  // namespace

void RecordingFile::write(std::string_view text) {
    if (file_.is_open() && file_.write_all(text) != 0) {
        file_ = platform::OpenFile();
        cut_ = true;
    }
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

namespace {

// The stamp one second after a stamp YYYYMMDD-HHMMSS, by the calendar.
std::string second_after(const std::string& stamp) {
    std::tm t{};
    t.tm_year = std::stoi(stamp.substr(0, 4)) - 1900;
    t.tm_mon = std::stoi(stamp.substr(4, 2)) - 1;
    t.tm_mday = std::stoi(stamp.substr(6, 2));
    t.tm_hour = std::stoi(stamp.substr(9, 2));
    t.tm_min = std::stoi(stamp.substr(11, 2));
    t.tm_sec = std::stoi(stamp.substr(13, 2)) + 1;
    // Calendar arithmetic only: the stamp's own time zone is kept.
    const std::tm out = platform::calendar_time(platform::calendar_moment(t));
    char buf[16];
    if (std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &out) != 15) return stamp;  // past the year 9999
    return buf;
}

}  // namespace

std::unique_ptr<RecordingFile> new_recording(const std::string& folder, int keep) {
    const std::string dir = data_path(folder);
    if (platform::make_folder(dir) != 0) return nullptr;
    const std::tm local = platform::local_time(std::time(nullptr));
    char now_stamp[16];
    std::strftime(now_stamp, sizeof now_stamp, "%Y%m%d-%H%M%S", &local);
    // The names sort in the order the recordings were begun, whatever the
    // clock did meanwhile (set back, a time zone left for one behind it):
    // a new name sorts after the newest there, at its time or later. So
    // the rotation below, which goes by the names, removes the oldest.
    std::string stamp = now_stamp;
    int n = 0;
    if (const auto names = recordings_in(folder); !names.empty()) {
        const std::string newest = names.back().substr(0, 15);
        if (newest >= stamp) {
            stamp = newest;
            n = std::stoi(names.back().substr(16, 2)) + 1;
        }
    }
    std::unique_ptr<RecordingFile> file;
    std::string name;
    for (int tries = 0; tries < 1000 && !file; ++tries, ++n) {
        if (n > 99) {
            stamp = second_after(stamp);
            n = 0;
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s-%02d.rec", stamp.c_str(), n);
        const std::string path = dir + "/" + buf;
        int error = 0;
        bool exists = false;
        platform::OpenFile made = platform::OpenFile::new_file(path, error, &exists);
        if (made.is_open()) {
            file = std::make_unique<RecordingFile>(std::move(made), path);
            name = buf;
        } else if (!exists) {
            return nullptr;
        }
    }
    if (!file) return nullptr;
    // The oldest beyond those kept go; never the one just begun.
    auto names = recordings_in(folder);
    std::erase(names, name);
    const std::size_t others_kept = keep > 0 ? static_cast<std::size_t>(keep - 1) : 0;
    for (std::size_t i = 0; i + others_kept < names.size(); ++i) platform::remove_file(dir + "/" + names[i]);
    return file;
}

}  // namespace kel
