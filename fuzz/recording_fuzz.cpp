// The reader of recordings on arbitrary files: it refuses them with a
// BadRecording or reads a recording that, written out again entry by
// entry, reads back the same; a recording read is played back headless
// (on blank data files) and stops in one of the playback's ways, never
// with a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "replay/recording.h"
#include "replay/replay.h"

using namespace kel;

namespace {

std::string written(const Recording& rec) {
    std::string text = "kelvoran recording " + std::to_string(rec.version) + "\nedition " + rec.edition + "\nseed " +
                       std::to_string(rec.seed) + "\n";
    for (const auto& e : rec.events) text += event_line(e) + "\n";
    return text;
}

bool same(const RecordedEvent& a, const RecordedEvent& b) {
    return a.kind == b.kind && a.count == b.count && a.detail == b.detail && a.where == b.where && a.error == b.error &&
           a.digest == b.digest && a.draws == b.draws && a.name == b.name && a.content == b.content;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Recording rec;
    try {
        rec = parse_recording(bytes);
    } catch (const BadRecording& e) {
        fuzz::check(e.what()[0] != '\0', "a recording refused without a word on why");
        return 0;
    }
    {
        const Recording again = parse_recording(written(rec));
        fuzz::check(again.seed == rec.seed && again.events.size() == rec.events.size(),
                    "a recording written out reads back another");
        auto back = again.events.begin();
        for (const RecordedEvent& e : rec.events) {
            fuzz::check(same(*back, e), "an entry written out reads back another");
            ++back;
        }
    }
    // Played back only while its polls are few, so that a run stays short.
    std::uint64_t polls = 0;
    for (const auto& e : rec.events)
        if (e.kind == RecordedEvent::Kind::polls_no) polls += e.count;
    if (polls > 20000) return 0;
    const ReplayResult r = replay_recording(rec);
    fuzz::check(r.status != ReplayResult::Status::left && r.status != ReplayResult::Status::closed,
                "a headless playback left or lost its viewer");
    fuzz::check(!verify_line(r).empty(), "a playback with nothing to say");
    return 0;
}
