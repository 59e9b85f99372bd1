/*
 * Turns a request path into a file of the site folder, ready to send with its content type, ETag
 * and, where it helps, a gzipped body. The constructor fixes the resolved root once; find() checks
 * the path, resolves links, confirms the result still lies under that root and only then reads it.
 * Loaded files are kept in a map by full path, guarded by a mutex, and reused while modification
 * time and size stay the same. Callers share read-only copies, so replacing a kept file does not
 * disturb an answer being sent.
 */
#include "hall/site_files.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "replay/recording.h"

namespace kel::hall {

namespace fs = std::filesystem;

namespace {

std::string gzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // Room for the worst case, so that a single deflate call can finish the whole input.
    std::string out(deflateBound(&z, in.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // An empty string means failure, and find() then simply keeps no compressed body.
    return rc == Z_STREAM_END ? out : std::string();
}

// Each part of the path a plain name: no "..", ".", empty part, backslash
// or NUL (the path is already percent-decoded, so "%2e%2e" is ".." here).
bool plain_path(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return false;
    std::size_t at = 1;
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, end - at);
        if (part == "." || part == "..") return false;
        // An empty last part is allowed, which lets "/" and "/a/" through; "/a//b" is refused
        // because its empty part is followed by more.
        if (part.empty() && end != path.size()) return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

// Judged by the letters after the last dot, in lower case only; anything not listed is sent as
// plain bytes.
std::string site_type(const std::string& name) {
    const auto dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (ext == "html") return "text/html; charset=utf-8";
    if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
    if (ext == "css") return "text/css; charset=utf-8";
    if (ext == "wasm") return "application/wasm";
    if (ext == "webmanifest") return "application/manifest+json";
    if (ext == "json") return "application/json";
    if (ext == "png") return "image/png";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "ico") return "image/x-icon";
    if (ext == "txt" || ext == "rec") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

bool library_compresses(const std::string& type) {
    // cpp-httplib compresses these itself (gzip or brotli, as the client
    // asks); compressing them here too would send them twice compressed.
    const std::string bare = type.substr(0, type.find(';'));
    return (bare.starts_with("text/") && bare != "text/event-stream") || bare == "image/svg+xml" ||
           bare == "application/javascript" || bare == "application/json" || bare == "application/xml" ||
           bare == "application/xhtml+xml";
}

SiteFiles::SiteFiles(std::string folder) {
    if (folder.empty()) return;
    std::error_code ec;
    // Resolved here because find() compares resolved paths with it by their leading text. An empty
    // folder leaves root_ empty, and find() then answers null to everything.
    const fs::path root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root)) throw std::runtime_error("no site folder " + folder);
    root_ = root.string();
}

std::shared_ptr<const SiteFile> SiteFiles::find(const std::string& request_path) {
    if (root_.empty() || !plain_path(request_path)) return nullptr;
    std::string path = request_path;
    if (path.back() == '/') path += "index.html";
    std::error_code ec;
    fs::path file = fs::canonical(root_ + path, ec);
    if (ec) return nullptr;
    // A folder asked for without the closing slash gets its index.html too. The path is resolved
    // again, since that file may itself be a link.
    if (fs::is_directory(file, ec)) {
        file = fs::canonical(file / "index.html", ec);
        if (ec) return nullptr;
    }
    // Nothing outside the site, however a link inside it points.
    const std::string full = file.string();
    // The character after the root must be a slash: with root /srv/site, the path /srv/site2/x has
    // the same beginning but a 2 in that position.
    if (full.size() <= root_.size() || full.compare(0, root_.size(), root_) != 0 || full[root_.size()] != '/')
        return nullptr;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    const std::int64_t mtime = fs::last_write_time(file, ec).time_since_epoch().count();
    const auto size = static_cast<std::uint64_t>(fs::file_size(file, ec));
    if (ec) return nullptr;
    {
        std::lock_guard lock(mutex_);
        if (auto it = kept_.find(full); it != kept_.end() && it->second.mtime == mtime && it->second.size == size)
            return it->second.file;
    }
    // Read and compressed without the lock, so a large file does not hold up others. Two threads
    // may load the same file at once; the later one's copy is the one kept.
    std::ifstream in(full, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto made = std::make_shared<SiteFile>();
    made->body = bytes.str();
    made->type = site_type(full);
    // Taken over the uncompressed bytes and wrapped in the double quotes that HTTP requires of an
    // ETag.
    made->etag = "\"" + hex_digest(digest_bytes(made->body)) + "\"";
    // PNG is compressed already and small files gain little. The gzipped body is kept only if it
    // really is shorter.
    if (!library_compresses(made->type) && made->type != "image/png" && made->body.size() > 256) {
        std::string z = gzip(made->body);
        if (!z.empty() && z.size() < made->body.size()) made->gzipped = std::move(z);
    }
    std::shared_ptr<const SiteFile> file_out = std::move(made);
    std::lock_guard lock(mutex_);
    kept_[full] = Kept{mtime, size, file_out};
    return file_out;
}

}  // namespace kel::hall
