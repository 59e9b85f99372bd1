// kelvoran-hall: the world hall of fame of Kelvoran.
//   kelvoran-hall serve [--db FILE|URL] [--listen ADDR:PORT] [--site DIR] [--data DIR] [limits...]
//   kelvoran-hall send FILE --to URL
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "hall/hall_server.h"
#include "replay/recording.h"

namespace {

constexpr const char* usage =
    "usage: kelvoran-hall serve [--db FILE|postgresql://...] [--listen ADDR:PORT] [--site DIR] [--data DIR]\n"
    "                           [--workers N] [--submits-per-minute N] [--read-timeout S]\n"
    "                           [--connection-time S] [--replay-time MS] [--quiet]\n"
    "       kelvoran-hall send FILE --to URL\n";

// Returns 2, the exit status for a wrong command line, so a caller can report and leave in one
// return statement.
int bad(const std::string& what) {
    std::fprintf(stderr, "kelvoran-hall: %s\n%s", what.c_str(), usage);
    return 2;
}

// Reads a decimal number and takes it only when the text is used up and the value lies in lo..hi.
// "12x" fails because strtol stops at the x, and a number too long for a long fails because strtol
// then gives the largest or smallest long, outside the ranges used here. On failure out keeps its
// old value.
bool whole(const std::string& s, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// A value of a JSON answer of this server (its strings hold no escaped
// quote before the fields read here).
std::string field(const std::string& json, const std::string& key) {
    // The quotes and colon are part of the search, so a key matches only as a whole name written
    // with no space before its value. From {"place":3,"name":"Ann"} the key place gives 3 and name
    // gives Ann; a key that is absent gives an empty string.
    const std::string k = "\"" + key + "\":";
    const auto at = json.find(k);
    if (at == std::string::npos) return {};
    auto b = at + k.size();
    if (b < json.size() && json[b] == '"') {
        std::string out;
        for (++b; b < json.size() && json[b] != '"'; ++b) {
            if (json[b] == '\\' && b + 1 < json.size()) ++b;
            out += json[b];
        }
        return out;
    }
    // A bare value such as a number runs to the next comma or closing brace, or to the end of the
    // text if neither follows.
    auto e = json.find_first_of(",}", b);
    return json.substr(b, e - b);
}

// Posts one recording and turns the answer into an exit status: 0 when the hall holds the entry, 1
// when the server is silent or refuses, 2 when the file or the address is unusable.
int send(const std::string& file, std::string url) {
    std::string text;
    {
        // Binary mode keeps the bytes as they are on disk; the hall's digest is taken over the
        // bytes it receives, so a changed line end would make another entry.
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kelvoran-hall: %s: cannot be read\n", file.c_str());
            return 2;
        }
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (!url.starts_with("http://") && !url.starts_with("https://"))
        return bad("--to takes the hall's address, http://HOST:PORT");
    httplib::Client client(url);
    client.set_connection_timeout(10);
    client.set_read_timeout(60);
    auto res = client.Post("/api/reigns", text, "text/plain; charset=utf-8");
    if (!res) {
        std::fprintf(stderr, "kelvoran-hall: %s does not answer (%s)\n", url.c_str(),
                     httplib::to_string(res.error()).c_str());
        return 1;
    }
    const std::string& body = res->body;
    // 201 is a new entry and 200 one the hall already had, so sending the same file twice also
    // counts as success.
    if (res->status == 201 || res->status == 200) {
        std::printf("%s: place %s in the world hall of fame (%s edition): %s, %s people%s\n  watch: %s%s\n",
                    file.c_str(), field(body, "place").c_str(), field(body, "edition").c_str(),
                    field(body, "name").c_str(), field(body, "people").c_str(),
                    res->status == 200 ? " (sent before)" : "", url.c_str(), field(body, "watch").c_str());
        return 0;
    }
    if (res->status == 429) {
        std::fprintf(stderr, "kelvoran-hall: too many sent from here; try again in %s s\n",
                     res->get_header_value("Retry-After").c_str());
        return 1;
    }
    // An answer without a message field, for instance from a proxy in between, is printed whole
    // instead.
    const std::string message = field(body, "message");
    std::fprintf(stderr, "kelvoran-hall: %s: refused (%d %s): %s\n", file.c_str(), res->status,
                 field(body, "error").c_str(), message.empty() ? body.c_str() : message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return bad("a command: serve or send");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (command == "send") {
        std::string file, to;
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            // A --to with nothing after it, a second file name or another option all end in the
            // error below. A repeated --to replaces the earlier one.
            if (a == "--to" && i + 1 < argc)
                to = argv[++i];
            else if (file.empty() && !a.starts_with("--"))
                file = a;
            else
                return bad("send: unknown argument " + a);
        }
        if (file.empty() || to.empty()) return bad("send needs a FILE and --to URL");
        return send(file, to);
    }
    if (command != "serve") return bad("unknown command " + command);
    kel::hall::ServerOptions o;
    // By default the data of the game installed beside this program.
    {
        std::error_code ec;
        // On Linux this link names the running program, so /usr/bin/kelvoran-hall leads to
        // /usr/share/kelvoran. Where the link cannot be read, or kelvoran.asc is not there, data
        // stays empty and --data becomes necessary.
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        const auto installed = exe.parent_path().parent_path() / "share" / "kelvoran";
        if (!ec && std::filesystem::is_regular_file(installed / "kelvoran.asc", ec)) o.data = installed.string();
    }
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has = i + 1 < argc;
        int n = 0;
        // Tested before the check for a following value, because it is the one option that takes
        // none and may stand last.
        if (a == "--quiet") {
            o.quiet = true;
        } else if (!has) {
            return bad("unknown or incomplete argument " + a);
        } else if (a == "--db") {
            o.db = argv[++i];
        } else if (a == "--site") {
            o.site = argv[++i];
        } else if (a == "--data") {
            o.data = argv[++i];
        } else if (a == "--listen") {
            const std::string v = argv[++i];
            // The last colon splits off the port, since an IPv6 address has colons of its own:
            // [::1]:8866 gives port 8866 and host [::1], whose brackets are then removed to leave
            // ::1.
            const auto colon = v.rfind(':');
            if (colon == std::string::npos || !whole(v.substr(colon + 1), 0, 65535, o.port))
                return bad("--listen takes ADDR:PORT");
            o.host = v.substr(0, colon);
            if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']')
                o.host = o.host.substr(1, o.host.size() - 2);
        } else if (a == "--workers" && whole(argv[i + 1], 1, 1024, n)) {
            o.workers = n, ++i;
        } else if (a == "--submits-per-minute" && whole(argv[i + 1], 0, 1000000, n)) {
            o.submits_per_minute = n, ++i;
        } else if (a == "--read-timeout" && whole(argv[i + 1], 1, 3600, n)) {
            o.read_timeout_s = n, ++i;
        } else if (a == "--connection-time" && whole(argv[i + 1], 1, 86400, n)) {
            o.connection_s = n, ++i;
        } else if (a == "--replay-time" && whole(argv[i + 1], 1, 600000, n)) {
            o.replay_limit = std::chrono::milliseconds(n), ++i;
        } else {
            return bad("unknown or bad argument " + a);
        }
    }
    if (o.data.empty()) return bad("--data DIR: the editions' data to replay the reigns over");
    // Made absolute because check_reign may pass this same folder on as the edition's own data by
    // its full name. Normalising keeps a trailing slash, so the loop below strips it, but leaves a
    // lone "/" alone.
    o.data = std::filesystem::absolute(o.data).lexically_normal().string();
    while (o.data.size() > 1 && o.data.back() == '/') o.data.pop_back();
    // Replaces the default in ServerOptions with the recording code's own limit, so the two cannot
    // drift apart.
    o.max_body = kel::recording_size_limit;
    return kel::hall::serve(o);
}
