// The real game binary on a pseudo-terminal: how fast the title comes up,
// how much processor time it takes while the player thinks (at a key, in a
// number field, watching the snow), the spinner's pace, and the memory of
// a whole game.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "base/cp866.h"
#include "bench.h"
#include "pty_child.h"

namespace kel::bench {

namespace {

int run_binary(const std::string& binary) {
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    return 127;
}

std::string u8(std::string_view text) { return std::string(text); }

// The title picture is drawn top to bottom: its last drawn character (the
// last one of its last line, when that character appears nowhere else in
// it) tells that the whole title is on the screen.
std::string title_end(const std::string& data_dir) {
    std::ifstream in(data_dir + "/kelvoran.asc", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    while (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n' || bytes.back() == ' ')) bytes.pop_back();
    if (bytes.empty() || std::count(bytes.begin(), bytes.end(), bytes.back()) != 1)
        throw std::runtime_error("the title picture has no character of its own at its end");
    return cp866_to_utf8(std::string(1, bytes.back()));
}

void expect(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("the game did not show ") + what);
}

double cpu_percent(PtyChild& game, double seconds) {
    const double c0 = game.cpu_seconds(), t0 = now_seconds();
    game.pump(seconds);
    const double c1 = game.cpu_seconds(), t1 = now_seconds();
    return (c1 - c0) / (t1 - t0) * 100;
}

// The most memory the process has held since it started the game binary
// (VmHWM). The resource use that wait4 reports would not do: it counts the
// forked copy of this benchmark before the exec as well.
double peak_rss_kb_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6);
    throw std::runtime_error("the game's peak memory cannot be read");
}

void to_load_offer(PtyChild& game, const std::string& title) {
    expect(game.wait_for(title, 5), "the title");
    game.send(" ");
    expect(game.wait_for(u8("сохраненную"), 5), "the load offer");
}

}  // namespace

Figures binary_figures(const Settings& s) {
    GameFolder folder(s.data_dir);
    folder.write_new_year_save("year2");
    const std::string title = title_end(s.data_dir);
    Figures f;

    // Start-up, the median of seven runs (the first one also warms the
    // system's file cache).
    std::vector<double> startups;
    for (int i = 0; i < 7; ++i) {
        const double t0 = now_seconds();
        PtyChild game(folder.path(), [&] { return run_binary(s.binary); });
        expect(game.wait_for(title, 5), "the title");
        startups.push_back(now_seconds() - t0);
        game.send("\x03");  // Ctrl-C
        game.finish(5);
    }
    std::sort(startups.begin(), startups.end());
    const double startup = startups[startups.size() / 2];
    f.push_back({"startup_ms", startup * 1000, "ms", 1, startup * 1000 < 20, "< 20"});

    {
        PtyChild game(folder.path(), [&] { return run_binary(s.binary); });
        expect(game.wait_for(title, 5), "the title");
        game.pump(0.2);
        const double key_wait = cpu_percent(game, s.seconds);
        f.push_back({"idle_cpu_percent_key_wait", key_wait, "%", 3, key_wait < 0.5, "< 0.5 % of a core"});

        game.send(" ");
        expect(game.wait_for(u8("сохраненную"), 5), "the load offer");
        game.send("0");
        expect(game.wait_for(u8("Выход"), 5), "the winter menu");
        game.send(" ");
        expect(game.wait_for(u8("Сколько"), 5), "the feeding field");
        game.pump(0.3);
        const std::size_t first = game.arrivals().size();
        const double field = cpu_percent(game, s.seconds);
        f.push_back({"idle_cpu_percent_input_field", field, "%", 3, field < 3, "< 3 % of a core"});
        // Each spinner step changes one cell and arrives as one write.
        const auto& a = game.arrivals();
        const std::size_t n = a.size() - first;
        if (n < 3) throw std::runtime_error("the spinner did not turn");
        const double step = (a.back().first - a[first].first) / static_cast<double>(n - 1) * 1000;
        f.push_back({"spinner_step_ms", step, "ms", 1, step >= 40.5 && step <= 49.5, "45 +- 10 %"});
        game.send("\x03");
        game.finish(5);
    }

    {
        PtyChild game(folder.path(), [&] { return run_binary(s.binary); });
        to_load_offer(game, title);
        game.send("1");
        expect(game.wait_for(u8("сохраненной"), 5), "the load field");
        game.send("year2\r");
        expect(game.wait_for(u8("Закончился"), 5), "the New Year");
        game.pump(0.5);
        const double snow = cpu_percent(game, s.seconds);
        f.push_back({"idle_cpu_percent_snowfall", snow, "%", 3, snow < 3, "< 3 % of a core"});
        game.send("\x03");
        game.finish(5);
    }

    {
        // A whole reign, from the title to the hall of fame: the people get
        // nothing to eat and overthrow the ruler in the autumn.
        folder.write_easy_scores();
        PtyChild game(folder.path(), [&] { return run_binary(s.binary); });
        to_load_offer(game, title);
        const std::pair<const char*, const char*> steps[] = {
            {"0", "Выход"},     {" ", "Сколько"}, {"0\r", "хавчика"}, {"1", "найдется"},      {"0", "посеять"},
            {"0\r", "Собрано"}, {" ", "свергли"}, {" ", ""},          {"Bench\r", "=Лучшие"}, {" ", ""},
        };
        double kb = 0;
        for (const auto& [keys, next] : steps) {
            const std::size_t from = game.output().size();
            if (!*next) game.pump(0.5);  // a screen with nothing new to wait for
            kb = std::max(kb, peak_rss_kb_of(game.pid()));
            game.send(keys);
            if (*next) expect(game.wait_for(u8(next), 5, from), next);
        }
        const int status = game.finish(5);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("the reign did not end with the hall of fame");
        f.push_back({"peak_rss_kb", kb, "kB", 0, kb < 10240, "< 10240 (10 MB)", true});
    }
    return f;
}

}  // namespace kel::bench
