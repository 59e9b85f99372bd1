// The kinds of file the game reads. Its edition's data (the pictures, the
// guide, the speeches) is a few kilobytes a file and never written by a
// game; the player's own files (saved games, the hall of fame) are a few
// hundred bytes and may be written by another game at any moment; a
// recording of a reign is the player's too, and may be long. The kind says
// how much of a file is read at most (a file far beyond that is no file of
// the game's and is refused unread) and whether it may be kept unlooked at.
#pragma once
#include <cstddef>

namespace kel {

enum class FileKind {
    edition_data,  // a picture, the guide, the speeches
    own,           // a saved game, the hall of fame
    recording,     // a recorded reign
};

constexpr std::size_t file_size_limit(FileKind kind) {
    switch (kind) {
        case FileKind::edition_data: return 1024 * 1024;
        case FileKind::own: return 64 * 1024;
        case FileKind::recording: return 8 * 1024 * 1024;
    }
    return 0;
}

}  // namespace kel
