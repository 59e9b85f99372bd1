/*
 * Runs a function in a forked child on a pseudo-terminal and plays the terminal's part from the
 * parent. Output is taken in only while the parent is inside pump, wait_for, finish or a blocked
 * send, all of which go through read_some. That appends to one growing text, notes when each chunk
 * came, and clears open_ once the terminal is closed. finish reaps the child, and the destructor
 * does so if finish was not called.
 */
#include "pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "bench.h"

namespace kel::bench {

PtyChild::PtyChild(const std::string& dir, const std::function<int()>& body) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        int code = 125;
        try {
            code = body();
        } catch (...) {}
        // The child must never return into the parent's code. It ends with 126 if the folder
        // cannot be entered and 125 if body throws.
        _exit(code);
    }
    // read_some reads until nothing is left; on a blocking terminal its last read would hang.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyChild::~PtyChild() {
    // Once reaped, the process number may belong to another process, so it must not be signalled.
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

bool PtyChild::read_some(double timeout) {
    if (!open_) return false;
    pollfd p{master_, POLLIN, 0};
    const int r = poll(&p, 1, timeout <= 0 ? 0 : static_cast<int>(timeout * 1000 + 0.5));
    // A time-out or an interrupted poll still counts as open.
    if (r <= 0) return r == 0 || errno == EINTR;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
            arrivals_.emplace_back(now_seconds(), output_.size());
            output_.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EAGAIN) return true;
        if (n < 0 && errno == EINTR) continue;
        open_ = false;  // EIO: the child has closed the terminal
        return false;
    }
}

void PtyChild::pump(double seconds) {
    const double end = now_seconds() + seconds;
    for (double left = seconds; left > 0 && open_; left = end - now_seconds()) read_some(left);
}

bool PtyChild::wait_for(std::string_view text, double timeout, std::size_t from) {
    const double end = now_seconds() + timeout;
    for (;;) {
        // The gathered text is searched before each read, so a match split over two chunks is
        // found.
        if (output_.find(text, from) != std::string::npos) return true;
        const double left = end - now_seconds();
        if (left <= 0 || !open_) return false;
        read_some(left);
    }
}

void PtyChild::send(std::string_view keys) {
    while (!keys.empty()) {
        const ssize_t n = write(master_, keys.data(), keys.size());
        if (n > 0) {
            keys.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The terminal takes no more keys for now; reading meanwhile keeps a child blocked on
            // its own output from stalling both sides.
            read_some(0.01);
        } else {
            return;
        }
    }
}

double PtyChild::cpu_seconds() const {
    clockid_t id;
    timespec ts{};
    if (clock_getcpuclockid(pid_, &id) != 0 || clock_gettime(id, &ts) != 0) return -1;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

int PtyChild::finish(double timeout, rusage* usage) {
    const double end = now_seconds() + timeout;
    while (open_ && now_seconds() < end) read_some(end - now_seconds());
    // Still open after the time-out: killed, so wait4 cannot wait forever and the status shows a
    // signal.
    if (open_) kill(pid_, SIGKILL);
    int status = 0;
    rusage ru{};
    wait4(pid_, &status, 0, &ru);
    reaped_ = true;
    if (usage) *usage = ru;
    return status;
}

}  // namespace kel::bench
