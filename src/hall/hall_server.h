// kelvoran-hall serve: the world hall of fame over HTTP (cpp-httplib), and
// the browser game's site beside it.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

namespace kel::hall {

struct ServerOptions {
    std::string db = "kelvoran-hall.sqlite";  // a SQLite file or a postgresql:// URL
    std::string host = "127.0.0.1";
    int port = 8866;
    std::string site;  // the browser game's site folder; "" serves none
    std::string data;  // the editions' data (as the game's --data)
    // Limits on what one client may make the server do.
    std::size_t max_body = 8 * 1024 * 1024;  // a recording's own limit
    int workers = 64;                        // connections served at once
    int waiting = 256;                       // accepted connections waiting for a worker
    int read_timeout_s = 5;                  // of each read of a request
    int connection_s = 30;                   // the longest a connection is held
    int submits_per_minute = 30;             // per address; 0 for no limit
    std::chrono::milliseconds replay_limit{10000};
    bool quiet = false;
};

// Serves until SIGINT or SIGTERM; the exit status.
int serve(const ServerOptions& options);

}  // namespace kel::hall
