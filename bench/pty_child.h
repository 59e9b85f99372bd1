// A child process on a pseudo-terminal of 80x25, whose output is read and
// time-stamped as a terminal would receive it.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kel::bench {

class PtyChild {
public:
    // Forks onto a new pseudo-terminal; the child changes to dir, sets TERM
    // and runs body, whose result is its exit code.
    PtyChild(const std::string& dir, const std::function<int()>& body);
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // Reads what the child sends for that long.
    void pump(double seconds);
    // Reads until text appears in the output after position from; false on
    // time-out or when the child has gone.
    bool wait_for(std::string_view text, double timeout, std::size_t from = 0);
    void send(std::string_view keys);
    // The child's processor time so far (user and system), in seconds.
    double cpu_seconds() const;
    // Reads to the end and reaps the child: its exit status and resource use.
    int finish(double timeout, rusage* usage = nullptr);

    const std::string& output() const { return output_; }
    // When each read chunk arrived: (seconds, offset of its first byte).
    const std::vector<std::pair<double, std::size_t>>& arrivals() const { return arrivals_; }
    pid_t pid() const { return pid_; }
    // False once the child has closed the terminal (it has ended).
    bool is_open() const { return open_; }

private:
    bool read_some(double timeout);
    pid_t pid_ = -1;
    int master_ = -1;
    bool open_ = true;
    bool reaped_ = false;
    std::string output_;
    std::vector<std::pair<double, std::size_t>> arrivals_;
};

}  // namespace kel::bench
