// The refusals of the save screen and the load offer: every message they
// write under the name field, each followed by an empty name; and the hall
// of fame waiting for a lock another program holds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/atomic_write.h"
#include "harness.h"
#include "model/game_state.h"
#include "screen_scenarios.h"
#include "screens/screens.h"

namespace kel::test {
namespace {

// The fault hook lives only as long as the scenario.
struct FailFirstRename {
    FailFirstRename() {
        file_fault_hook = [first = true](std::string_view step) mutable {
            if (step != "rename" || !first) return 0;
            first = false;
            return 101;
        };
    }
    ~FailFirstRename() { file_fault_hook = nullptr; }
};

// The folder's lock held by another program, let go a moment later (the
// game waits for it as long as it takes, on its virtual clock meanwhile).
struct LockHeldElsewhere {
    LockHeldElsewhere() : fd(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
        holder = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::flock(fd, LOCK_UN);
        });
    }
    ~LockHeldElsewhere() {
        holder.join();
        if (fd >= 0) ::close(fd);
    }
    int fd;
    std::thread holder;
};

const RegisterScenarios reg({
    {"save: a name that is no file name", [](ScriptedBackend& k) { k.type("../x").enter().enter(); },
     [] { save_game(); }},
    {"save: the file cannot be written", [](ScriptedBackend& k) { k.type("slot").enter().enter(); },
     [] {
         FailFirstRename fault;
         save_game();
     }},
    {"load: a name that is no file name", [](ScriptedBackend& k) { k.type("1").type(".x").enter().enter(); },
     [] { offer_load(); }},
    {"load: no such saved game", [](ScriptedBackend& k) { k.type("1").type("nosuch").enter().enter(); },
     [] { offer_load(); }},
    {"load: a saved game that is there but cannot be read",
     [](ScriptedBackend& k) { k.type("1").type("folder").enter().enter(); },
     [] {
         ::mkdir("folder.sav", 0755);
         offer_load();
     }},
    {"load: a damaged saved game", [](ScriptedBackend& k) { k.type("1").type("bad").enter().enter(); },
     [] {
         write_file("bad.sav", "x\r\n");
         offer_load();
     }},
    {"hall of fame: the folder's lock held by another program",
     [](ScriptedBackend& k) { k.type("Me").enter().type("x"); },
     [] {
         LockHeldElsewhere other;
         game.people = 30000;
         show_hall_of_fame();
     }},
});

}  // namespace
}  // namespace kel::test
