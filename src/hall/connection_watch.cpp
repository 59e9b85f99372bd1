/*
 * A thread of its own scans the process's open descriptors about four times a second and shuts
 * down connections on the watched port that are too old or have received too much. Ages come from
 * first_seen_, which maps a socket's inode to the pass that first met it and is rebuilt by each
 * pass.
 */
#include "hall/connection_watch.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstring>

namespace kel::hall {

ConnectionWatch::ConnectionWatch(int port, int seconds, std::uint64_t max_bytes)
    : port_(port), seconds_(seconds), max_bytes_(max_bytes) {
    thread_ = std::thread([this] { run(); });
}

ConnectionWatch::~ConnectionWatch() {
    {
        // Setting the flag under the mutex keeps the thread from missing it between its test and
        // its sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// The wait gives false on a timeout, which runs a pass, and true once stopping. The lock is held
// during a pass, so the destructor waits for it to finish.
void ConnectionWatch::run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(250), [&] { return stopping_; })) look();
}

void ConnectionWatch::look() {
    const auto now = std::chrono::steady_clock::now();
    std::map<unsigned long, std::chrono::steady_clock::time_point> seen;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    const int own = dirfd(dir);
    while (const dirent* d = readdir(dir)) {
        int fd = -1;
        if (std::from_chars(d->d_name, d->d_name + std::strlen(d->d_name), fd).ec != std::errc() || fd == own) continue;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_storage local{}, peer{};
        socklen_t len = sizeof local, plen = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) continue;
        int port = -1;
        if (local.ss_family == AF_INET) port = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
        if (local.ss_family == AF_INET6) port = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
        // A listening socket has no peer, so getpeername fails and leaves it alone.
        if (port != port_ || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) != 0) continue;
        // Keyed by inode, since a descriptor number is soon reused and a new connection would
        // inherit the old one's age.
        const auto it = first_seen_.find(static_cast<unsigned long>(st.st_ino));
        const auto since = it == first_seen_.end() ? now : it->second;
        seen[static_cast<unsigned long>(st.st_ino)] = since;
        tcp_info info{};
        socklen_t ilen = sizeof info;
        // A kernel may fill in less of tcp_info; the byte count is used only if the returned
        // length covers it.
        const bool flood = getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &ilen) == 0 &&
                           ilen >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received &&
                           info.tcpi_bytes_received > max_bytes_;
        // Shut down, not closed: the descriptor still belongs to the code that opened it.
        if (flood || now - since > std::chrono::seconds(seconds_)) ::shutdown(fd, SHUT_RDWR);
    }
    closedir(dir);
    // Inodes not met in this pass drop out here, so the map does not grow with closed connections.
    first_seen_ = std::move(seen);
}

}  // namespace kel::hall
