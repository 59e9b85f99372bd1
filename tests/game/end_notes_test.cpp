// What the program says after the game, for each way a game ends that
// keeps nothing or is cut off: the lines stand in the ProgramEnd, in the
// edition's words, beside the save and hall-of-fame lines.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "harness.h"

namespace kel::test {
namespace {

using EndNotesTest = GameTest;

const std::string left_unsaved = "Правление окончено без сохранения и без зала славы.";

// From the title, a new game quit at the first winter menu into the hall
// of fame (an empty name at the save), the ruler named; then the key after
// the list.
void into_the_hall_of_fame(ScriptedBackend& keys) { keys.type(" 0").esc().type("1").enter().type("Vasya").enter(); }

TEST_F(EndNotesTest, EveryEndingThatKeepsNothingIsSaid) {
    struct Case {
        const char* what;
        std::function<void(ScriptedBackend&)> script;
        int code;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        // The loop ends on the Esc of a question the same way as on the
        // Esc at the load offer, before any season.
        {"Esc at the load offer", [](ScriptedBackend& k) { k.type(" ").esc(); }, 0, {left_unsaved}},
        {"Ctrl-C",
         [](ScriptedBackend& k) { k.type(" ").close(SIGINT); },
         128 + SIGINT,
         {"Игра прервана клавишами Ctrl-C.", left_unsaved}},
        {"the window or terminal closed",
         [](ScriptedBackend& k) { k.type(" 0").close(SIGHUP); },
         128 + SIGHUP,
         {"Игра прервана: закрыто её окно или терминал.", left_unsaved}},
        {"another signal",
         [](ScriptedBackend& k) { k.close(SIGTERM); },
         128 + SIGTERM,
         {"Игра прервана сигналом 15.", left_unsaved}},
        // Cut off once the place is won and written: only the signal is
        // added, the hall of fame was not lost.
        {"Ctrl-C at the hall of fame's list",
         [](ScriptedBackend& k) {
             into_the_hall_of_fame(k);
             k.close(SIGINT);
         },
         128 + SIGINT,
         {"Ваше место в зале славы: 1", "Игра прервана клавишами Ctrl-C."}},
        {"the hall of fame",
         [](ScriptedBackend& k) {
             into_the_hall_of_fame(k);
             k.type(" ");
         },
         0,
         {"Ваше место в зале славы: 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("scores");
        c.script(fresh_keys());
        const ProgramEnd end = run_program_with();
        EXPECT_EQ(end.code, c.code);
        EXPECT_EQ(end.report, "");
        EXPECT_EQ(end.notes.lines, c.said);
    }
}

TEST_F(EndNotesTest, InTheEnglishEdition) {
    const EditionInUse english(edition_of_code("en"), "");
    keys.type(" ").close(SIGINT);
    EXPECT_EQ(run_program_with().notes.lines,
              (std::vector<std::string>{"The game was interrupted with Ctrl-C.",
                                        "The reign ended: nothing saved, no Hall of Fame."}));
}

}  // namespace
}  // namespace kel::test
