// The hall of fame on arbitrary "scores" files. Reading either gives ten
// records that write and read back unchanged, or stops with error 106;
// the hall of fame played with the same file stops the same way, or
// writes back a complete list holding the new ruler at the right place
// (and leaves the file untouched when the ruler does not enter it).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "base/cp866.h"
#include "base/program.h"
#include "base/text_file.h"
#include "fuzz_support.h"
#include "model/game_state.h"
#include "screens/scores_file.h"
#include "screens/screens.h"

using namespace kel;

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

bool same(const ScoreList& a, const ScoreList& b) {
    for (int i = 0; i < 10; ++i)
        if (a[i].name != b[i].name || a[i].status != b[i].status || a[i].people != b[i].people) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::optional<ScoreList> list;
    try {
        TextFile f = TextFile::from_bytes(bytes);
        list = read_scores(f);
    } catch (const ProgramEnd& end) {
        fuzz::check(end.code == 106, "reading scores stopped with an error other than 106");
    }
    if (list) {
        TextFile again = TextFile::from_bytes(joined(score_lines(*list)));
        fuzz::check(same(read_scores(again), *list), "a written list reads back changed");
    }

    constexpr std::int32_t rulers[] = {std::numeric_limits<std::int32_t>::min(), -1, 0, 20, 1000,
                                       std::numeric_limits<std::int32_t>::max()};
    const std::int32_t people = rulers[size % 6];
    fuzz::write_file("scores", bytes);
    ScriptedBackend keys;
    keys.type_utf8("Вася").enter().type(" ");
    auto out = fuzz::play(keys, [&] {
        game.people = people;
        show_hall_of_fame();
    });
    fuzz::check(!out.script_ran_dry, "the hall of fame wanted more keys");
    const auto now = fuzz::read_file("scores");
    fuzz::check(now.has_value(), "scores is gone");
    if (!list) {
        fuzz::check(out.end && out.end->code == 106, "a malformed list did not stop with error 106");
        fuzz::check(*now == bytes, "a malformed list was rewritten");
        return 0;
    }
    fuzz::check(out.returned, "the hall of fame ended the program on a readable list");
    const int place = score_place(*list, people);
    if (place > 10) {
        fuzz::check(*now == bytes, "a ruler who did not enter changed the file");
        fuzz::check(keys.keys_left() == 5, "a name was asked of a ruler who did not enter");
    } else {
        ScoreList expected = *list;
        insert_score(expected, place, {std::string("Вася"_k), "(" + game.status + ")", people});
        fuzz::check(*now == joined(score_lines(expected)), "the list written back is not the list with the ruler");
        fuzz::check(keys.keys_left() == 0, "the hall of fame left keys of the name");
    }
    return 0;
}
