/*
 * Keeps two folder names for each thread and puts them before relative names. An empty folder, as
 * on a new thread, or a name starting with "/" leaves the name unchanged. The two are independent:
 * edition_file adds no player's folder, so its relative result still needs data_path.
 */
#include "base/folders.h"

#include <utility>

namespace kel {

namespace {
thread_local std::string t_data_folder;
thread_local std::string t_edition_folder;
}  // namespace

DataFolderInUse::DataFolderInUse(std::string folder) : ScopedSetting(t_data_folder, std::move(folder)) {}

std::string data_path(const std::string& name) {
    if (data_path_is_name(name)) return name;
    return t_data_folder + "/" + name;
}

bool data_path_is_name(const std::string& name) { return t_data_folder.empty() || name.starts_with('/'); }

const std::string& edition_data_folder() { return t_edition_folder; }

void use_edition_data_folder(std::string folder) { t_edition_folder = std::move(folder); }

EditionDataFolderInUse::EditionDataFolderInUse(std::string folder)
    : ScopedSetting(t_edition_folder, std::move(folder)) {}

std::string edition_file(const std::string& name) {
    const std::string& folder = edition_data_folder();
    if (folder.empty() || name.starts_with('/')) return name;
    return folder + "/" + name;
}

std::string name_in_edition(const std::string& file) {
    const std::string& folder = edition_data_folder();
    // With the folder "data", "data/main.asc" gives "main.asc", while "database/x" and "data/"
    // come back whole.
    if (folder.empty() || file.size() <= folder.size() + 1 || !file.starts_with(folder) || file[folder.size()] != '/')
        return file;
    return file.substr(folder.size() + 1);
}

}  // namespace kel
