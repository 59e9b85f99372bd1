// Where the game's files stand: the player's folder (saved games, the hall
// of fame, the recordings), which is the current directory unless a
// DataFolderInUse names another for the game on this thread, and the
// folder of the edition's data (pictures, the guide, the speeches), set
// with the edition (base/catalogue.h, EditionInUse) and taken inside the
// player's folder when it is relative.
#pragma once
#include <string>

#include "base/scoped_setting.h"

namespace kel {

// While it lives, the files of the game played on this thread are read
// and written in the given folder: a relative name is taken in it, as it
// would be in the current directory without one. The folder in use before
// comes back after. Games played at once on several threads keep their
// files apart with it.
class DataFolderInUse : ScopedSetting<std::string> {
public:
    explicit DataFolderInUse(std::string folder);
};

// A file name as the game on this thread opens it (see DataFolderInUse).
std::string data_path(const std::string& name);
// Whether that is the name itself (no folder in use, or a full name), so
// that a caller who reads the file hundreds of times a game need make none.
bool data_path_is_name(const std::string& name);

// The folder of the edition's data on this thread ("" for the player's own).
const std::string& edition_data_folder();
// Sets it from now on.
void use_edition_data_folder(std::string folder);
// Sets it while it lives (the edition's, base/catalogue.h, EditionInUse).
class EditionDataFolderInUse : ScopedSetting<std::string> {
public:
    explicit EditionDataFolderInUse(std::string folder);
};

// The name of a file of the edition's data (a picture, the guide, the
// speeches), in the edition's data folder; the player's own files (saved
// games, the hall of fame) are never there.
std::string edition_file(const std::string& name);
// The other way: a name edition_file gave, as the game asked for it, so
// that what names a file stays the same wherever the edition's data stand
// ("main.asc" whether it was read in the game's folder or in --data's).
std::string name_in_edition(const std::string& file);

}  // namespace kel
