// kelvoran-bench [--binary PATH] [--data DIR] [--seconds S] [--reigns N] [--only GROUP]
// Measures the game on this machine and prints each figure with its goal.
// Exit status: 0 every deterministic goal met, 1 one of them missed, 2 a
// measurement failed. A missed time or throughput goal is only reported.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/cp866.h"
#include "base/file_tap.h"
#include "bench.h"
#include "model/game_state.h"
#include "screens/saved_game_file.h"
#include "screens/scores_file.h"

namespace kel::bench {

namespace fs = std::filesystem;

// The monotonic clock does not jump when the system's time is set, so the difference of two
// readings is a true duration; one reading alone means nothing.
double now_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

GameFolder::GameFolder(const std::string& data_dir) {
    // mkdtemp rewrites the six X in place, so the template must be a writable string. Each folder
    // gets a name of its own, which lets the headless threads play side by side.
    std::string tmpl = (fs::temp_directory_path() / "kelvoran-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch directory");
    path_ = tmpl;
    for (const auto& entry : fs::directory_iterator(data_dir))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(path_) / entry.path().filename());
}

GameFolder::~GameFolder() {
    // With an error code remove_all reports a failure instead of throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void GameFolder::write_new_year_save(const std::string& name) const {
    GameState s;
    s.year = 2;
    s.season = 1;
    s.people = 20;
    s.weed = 30;
    s.land = 30;
    const auto lines = saved_game_lines(s);
    const std::string old = fs::current_path().string();
    // The file name is relative, so the whole process steps into the scratch folder for the write
    // and back after it. No other thread may rely on the current directory meanwhile.
    fs::current_path(path_);
    write_text_file(name + ".sav", lines);
    fs::current_path(old);
}

void GameFolder::write_easy_scores() const {
    ScoreList list;
    // One count for each place, falling to 10, so the list may hold no more than these ten. Counts
    // above 55 take the first label: 60 still does, 40 takes the second.
    const std::int32_t counts[] = {300, 250, 200, 150, 120, 100, 80, 60, 40, 10};
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = ScoreEntry{"Bench " + std::to_string(i + 1),
                             std::string(counts[i] > 55 ? "(Поселок    )"_k : "(Деревня    )"_k), counts[i]};
    const std::string old = fs::current_path().string();
    fs::current_path(path_);
    write_text_file("scores", score_lines(list));
    fs::current_path(old);
}

// The result is 2 when the child cannot be started or waited for, and 0 otherwise, even if the
// program itself failed: its status is in the printed line.
int print_peak_rss_of(char** command) {
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        // What the program says is not part of the answer.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(command[0], command);
        // Reached only when execv fails. _exit leaves without flushing the output buffers copied
        // by the fork.
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid) return 2;
    // An end by signal is told as 128 plus its number, so signal 9 prints 137.
    std::printf("%ld %d\n", ru.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}

}  // namespace kel::bench

int main(int argc, char** argv) {
    using namespace kel::bench;
    // kelvoran-bench --peak-rss-of PROGRAM ARG...: runs the program and
    // prints the most memory it held (kB) and its exit status. Started
    // afresh for it, so that what the program's process held before its
    // own start is this small one's, not the whole benchmark's.
    if (argc > 2 && std::strcmp(argv[1], "--peak-rss-of") == 0) return print_peak_rss_of(argv + 2);
    Settings s;
    std::string only;
    s.binary = KELVORAN_GAME_BINARY;
    s.data_dir = KELVORAN_DATA_DIR;
    // An option that lacks its value fails the i + 1 < argc test and ends at the usage text, like
    // an unknown one.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--binary" && i + 1 < argc) {
            s.binary = argv[++i];
        } else if (a == "--data" && i + 1 < argc) {
            s.data_dir = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--reigns" && i + 1 < argc) {
            s.reigns = std::atoi(argv[++i]);
        } else if (a == "--seconds" && i + 1 < argc) {
            s.seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(
                stderr,
                "usage: kelvoran-bench [--binary PATH] [--data DIR] [--seconds S] [--reigns N] [--only snow|binary|headless|replay|render]\n");
            return 2;
        }
    }
    // Made absolute before any group runs: the headless group changes the current directory, and
    // PtyChild enters the scratch folder before the game is started, so a relative path would be
    // looked up there.
    s.binary = std::filesystem::absolute(s.binary).string();
    s.data_dir = std::filesystem::absolute(s.data_dir).string();

    bool missed = false, failed = false;
    const std::pair<const char*, Figures (*)(const Settings&)> groups[] = {
        {"snow", &snow_figures},         {"binary", &binary_figures},
        {"headless", &headless_figures}, {"replay", &replay_figures},
#ifdef KELVORAN_BENCH_RENDER
        {"render", &render_figures},
#endif
    };
    for (const auto& [name, group] : groups) {
        if (!only.empty() && only != name) continue;
        Figures figures;
        try {
            figures = group(s);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kelvoran-bench: %s\n", e.what());
            // A group hands over its figures only when it returns, so one that throws prints none;
            // the later groups still run.
            failed = true;
            continue;
        }
        for (const auto& f : figures) {
            char value[64];
            std::snprintf(value, sizeof value, "%.*f %s", f.decimals, f.value, f.unit.c_str());
            if (!f.met)
                std::printf("%s: %-16s (for comparison: %s)\n", f.name.c_str(), value, f.goal.c_str());
            else
                std::printf("%s: %-16s goal %s: %s\n", f.name.c_str(), value, f.goal.c_str(),
                            *f.met    ? "met"
                            : f.gated ? "MISSED"
                                      : "missed (reported, not gated)");
            if (f.gated && f.met && !*f.met) missed = true;
        }
        // Shows each group's figures as soon as it is done, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    // A failed measurement outranks a missed goal.
    return failed ? 2 : missed ? 1 : 0;
}
