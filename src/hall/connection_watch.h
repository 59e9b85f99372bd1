// The HTTP library bounds each read, not a whole request, nor the number
// of header lines: a client sending a byte now and then would hold a
// worker for ever, one sending header lines without end would fill the
// memory. This watch finds the server's connections among the process's
// sockets (those whose own port is the one listened on) and shuts down any
// held longer than allowed or that has sent more than a request may hold.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace kel::hall {

class ConnectionWatch {
public:
    ConnectionWatch(int port, int seconds, std::uint64_t max_bytes);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

private:
    void run();
    void look();

    int port_;
    int seconds_;
    std::uint64_t max_bytes_;
    std::map<unsigned long, std::chrono::steady_clock::time_point> first_seen_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kel::hall
