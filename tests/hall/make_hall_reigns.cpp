// Reigns for the hall of fame server's tests and load: new games of the
// headless player that end in the hall of fame under a name, each written
// as a recording (hall-SEED.rec). Every reign starts as a player's first,
// with an empty hall of fame, in a scratch folder of its thread's own.
//
//   kelvoran-make-hall-reigns DATA_DIR OUT_DIR COUNT [FIRST_SEED] [THREADS] [NAME]
// With NAME, the ruler types that name into the hall of fame (the random
// keys type the rest of the reign).
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/folders.h"
#include "frontends/scripted/headless_player.h"
#include "random_reigns.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/replay.h"
#include "screens/screens.h"

namespace fs = std::filesystem;

namespace {

// The random player, but for the name asked for on the hall of fame's
// entry screen: that one it types, then Enter.
class NamingPlayer final : public kel::Backend {
public:
    NamingPlayer(std::uint32_t seed, std::string name)
        : random_(seed, kel::test::random_keys), name_(std::move(name)) {}
    void start_name() {
        if (!name_.empty()) typed_ = 0;
    }
    void present(const kel::TextPage& page, const kel::Cursor& cursor) override { random_.present(page, cursor); }
    kel::KeyPoll key_waiting() override {
        if (typed_ >= 0) return {true};
        return random_.key_waiting();
    }
    kel::KeyResult read_key() override {
        if (typed_ < 0) return random_.read_key();
        const auto at = static_cast<std::size_t>(typed_++);
        if (at < name_.size()) return {static_cast<std::uint8_t>(name_[at])};
        typed_ = -1;
        return {13};
    }
    kel::WaitResult sleep_micro(std::uint32_t us) override { return random_.sleep_micro(us); }

private:
    kel::HeadlessPlayer random_;
    std::string name_;
    int typed_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace kel;
    if (argc < 4) {
        std::fputs("usage: kelvoran-make-hall-reigns DATA_DIR OUT_DIR COUNT [FIRST_SEED] [THREADS]\n", stderr);
        return 2;
    }
    const fs::path data = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    const long wanted = std::atol(argv[3]);
    const std::uint32_t first = argc > 4 ? static_cast<std::uint32_t>(std::atol(argv[4])) : 1;
    const int threads = argc > 5 ? std::atoi(argv[5]) : 4;
    const std::string name = argc > 6 ? argv[6] : "";
    fs::create_directories(out);
    std::atomic<long> made{0};
    std::atomic<std::uint32_t> next{first};
    std::atomic<bool> failed{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const fs::path scratch = fs::temp_directory_path() /
                                     ("kelvoran-hall-reigns-" + std::to_string(::getpid()) + "-" + std::to_string(t));
            fs::create_directories(scratch);
            for (const auto& e : fs::directory_iterator(data))
                if (e.is_regular_file())
                    fs::copy_file(e.path(), scratch / e.path().filename(), fs::copy_options::overwrite_existing);
            const DataFolderInUse folder(scratch.string());
            while (made < wanted && !failed) {
                const std::uint32_t seed = next++;
                if (seed - first > static_cast<std::uint32_t>(wanted) * 200 + 1000) {
                    failed = true;
                    break;
                }
                // A first reign on this machine: an empty hall of fame,
                // which any ruler enters.
                fs::remove(data_path("scores"));
                // And no saved game of a reign before to load: a new reign.
                for (const auto& e : fs::directory_iterator(scratch))
                    if (e.path().extension() == ".sav") fs::remove(e.path());
                NamingPlayer player(seed * 7919u + 1u, name);
                on_screen_shown = [&](const std::string& screen) {
                    if (screen == "enttop.asc") player.start_name();
                };
                StringSink sink;
                try {
                    record_program(player, seed, sink, false);
                } catch (const std::exception&) {
                    on_screen_shown = nullptr;
                    continue;  // stuck: no use
                }
                on_screen_shown = nullptr;
                const ReplayResult r = replay_recording(parse_recording(sink.text()));
                if (std::getenv("HALL_REIGNS_DEBUG"))
                    std::fprintf(stderr, "%u: %s [%s]\n", seed, verify_line(r).c_str(), r.hall_name.c_str());
                if (r.status != ReplayResult::Status::exact || r.hall_place > 10 ||
                    r.hall_name.find_first_not_of(' ') == std::string::npos || (!name.empty() && r.hall_name != name))
                    continue;
                if (made++ >= wanted) break;
                const fs::path file = out / ("hall-" + std::to_string(seed) + ".rec");
                if (FILE* f = std::fopen(file.c_str(), "wb")) {
                    std::fwrite(sink.text().data(), 1, sink.text().size(), f);
                    std::fclose(f);
                }
            }
            fs::remove_all(scratch);
        });
    }
    for (auto& t : pool) t.join();
    if (failed || made < wanted) {
        std::fprintf(stderr, "kelvoran-make-hall-reigns: only %ld reigns reached the hall of fame\n", made.load());
        return 1;
    }
    return 0;
}
