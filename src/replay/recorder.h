// Recording a reign as it is played (recording.h has the format). The
// recorder stands between the game and its backend and files, hands every
// call on unchanged, and notes what came back; the text goes to a sink at
// every season and at the end, so a game killed in the middle leaves its
// recording up to the last season it began.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/program.h"
#include "console/backend.h"

namespace kel {

// Where the text of a recording goes, piece by piece.
class RecordingSink {
public:
    virtual ~RecordingSink() = default;
    virtual void write(std::string_view text) = 0;
};

class StringSink final : public RecordingSink {
public:
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Plays the whole program on the backend with the PC's generator seeded
// with `seed`, as run_program does, recording it into the sink. With
// `timed`, each key read notes how long it waited (a playback keeps that
// pace); without, the recording depends on nothing but the game and the
// keys (the recordings of the test suite).
ProgramEnd record_program(Backend& backend, std::uint32_t seed, RecordingSink& sink, bool timed = true);

}  // namespace kel
