// The browser game's site, served from its folder: nothing outside it (no
// "..", no link leading out), the right types, compressed where that pays,
// and validators so that an unchanged file costs a 304 and no bytes.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace kel::hall {

struct SiteFile {
    std::string type;
    std::string etag;
    std::string body;
    std::string gzipped;  // empty when not worth it or left to the HTTP library
};

class SiteFiles {
public:
    explicit SiteFiles(std::string folder);
    bool enabled() const { return !root_.empty(); }
    // The file of a request's (decoded) path, or nothing: missing, a folder
    // without index.html, outside the site, or not a regular file.
    std::shared_ptr<const SiteFile> find(const std::string& path);

private:
    std::string root_;
    std::mutex mutex_;
    struct Kept {
        std::int64_t mtime;
        std::uint64_t size;
        std::shared_ptr<const SiteFile> file;
    };
    std::unordered_map<std::string, Kept> kept_;
};

// The content type of a file's name.
std::string site_type(const std::string& name);
// Whether the HTTP library compresses this type itself.
bool library_compresses(const std::string& type);

}  // namespace kel::hall
