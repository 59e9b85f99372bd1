/*
 * Builds the list of name and content pairs in memory, in a fixed order: empty pictures, two ANSI
 * resets, an empty text, then the generated speech file. Nothing is written to disk here.
 */
#include "blank_data.h"

namespace kel {

std::vector<std::pair<std::string, std::string>> blank_data_files() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* art :
         {"kelvoran.asc", "savegame.asc", "temp.asc",  "main.asc",    "papirus.asc",  "book.asc",   "rashod.asc",
          "readme.asc",   "man.asc",      "give.asc",  "ministr.asc", "dog.asc",      "gopnik.asc", "traktor.asc",
          "rat.asc",      "pole.asc",     "omon.asc",  "mers.asc",    "liv&dead.asc", "otstoy.asc", "enttop.asc",
          "topscore.asc", "julik.asc",    "punk.asc",  "front.asc",   "znamya.asc",   "tank.asc",   "flags.asc",
          "dragon.asc",   "che.asc",      "kosyak.asc"})
        files.emplace_back(art, "");
    files.emplace_back("new_year.ans", "\x1b[0m");
    files.emplace_back("girl.ans", "\x1b[0m");
    files.emplace_back("kelvoran.txt", "");
    std::string rech;
    // Both ends count, so there are 101 blocks, 0 to 100, each a "===" line followed by its number
    // on a line.
    for (int v = 0; v <= 100; ++v) rech += "===\r\n" + std::to_string(v) + "\r\n";
    files.emplace_back("rech.dat", rech);
    return files;
}

}  // namespace kel
