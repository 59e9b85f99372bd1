/*
 * Records a game as text while it runs, by standing in for both the backend and the file tap.
 * Answers to the player's side become short tokens gathered on "in" lines, while file accesses,
 * seasons and the end get lines of their own. Finished lines collect in memory and reach the sink
 * when a season starts, at the end, or when the program throws. The order of entries is the order
 * of events, so waiting poll counts are written before whatever follows them.
 */
#include "replay/recorder.h"

#include <chrono>
#include <set>
#include <utility>

#include "base/file_tap.h"
#include "base/folders.h"
#include "game/season.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "replay/counting_random.h"
#include "replay/recording.h"

namespace kel {

namespace {

// Keys waited for shorter than this are noted without their wait: they
// were waiting already, and a playback need not pause for them.
constexpr long noted_wait_ms = 10;
// An "in" line is ended past this length, for people who read the file.
constexpr std::size_t input_line_length = 100;

// Keeps references to the backend, generator and sink, which must outlive it.
class Recorder final : public Backend, public FileTap {
public:
    Recorder(Backend& inner, CountingRandom& random, RecordingSink& sink, bool timed)
        : inner_(inner), random_(random), sink_(sink), timed_(timed) {}

    void present(const TextPage& page, const Cursor& cursor) override { inner_.present(page, cursor); }
    bool shows_pages() const override { return inner_.shows_pages(); }

    KeyPoll key_waiting() override {
        const KeyPoll poll = inner_.key_waiting();
        if (poll.closed()) {
            closed(RecordedEvent::Where::poll, poll.end_signal);
        } else if (poll.waiting) {
            input(RecordedEvent(RecordedEvent::Kind::poll_yes));
        } else {
            ++polls_no_;
            // This look counts as an entry although its token is written later, so the sleeps are
            // counted afresh from here.
            sleeps_ = 0;
        }
        return poll;
    }

    // Rounds of a field's spinner that the player lets pass at once: each
    // a look that found no key, as key_waiting notes it.
    long pass_rounds_without_key(std::uint32_t micros, int times) override {
        const long rounds = inner_.pass_rounds_without_key(micros, times);
        if (rounds > 0) {
            // With 3 looks already counted, 5 rounds passed at once make 8, written later as the
            // single token n8.
            polls_no_ += static_cast<std::uint32_t>(rounds);
            sleeps_ = 0;
        }
        return rounds;
    }

    KeyResult read_key() override {
        const auto start = std::chrono::steady_clock::now();
        const KeyResult key = inner_.read_key();
        if (key.closed()) {
            closed(RecordedEvent::Where::read, key.end_signal);
            return key;
        }
        RecordedEvent e{RecordedEvent::Kind::key, key.key};
        if (timed_) {
            const long ms = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                    .count());
            // The wait is capped at 86,400,000 ms, the longest the parser accepts, so a key left
            // for days still gives a readable recording.
            if (ms >= noted_wait_ms) e.detail = static_cast<std::uint32_t>(std::min(ms, 86'400'000L));
        }
        input(e);
        return key;
    }

    WaitResult sleep_micro(std::uint32_t micros) override {
        // Counted before the call, so the sleep in which the player's side ends is included.
        ++sleeps_;
        const WaitResult slept = inner_.sleep_micro(micros);
        if (slept.closed()) closed(RecordedEvent::Where::sleep, slept.end_signal);
        return slept;
    }

    WaitResult bell() override {
        const WaitResult rung = inner_.bell();
        if (rung.closed()) closed(RecordedEvent::Where::bell, rung.end_signal);
        return rung;
    }

    std::shared_ptr<const std::string> read(const std::string& name, int* error, FileKind kind) override {
        // A local error number is used because the caller may pass a null pointer, while the entry
        // needs the number either way.
        int err = 0;
        auto bytes = pass_read(name, &err, kind);
        if (error) *error = err;
        RecordedEvent e;
        // Named as the game asked for it, not where the edition's data
        // stand on this machine, so the recording plays back elsewhere.
        e.name = name_in_edition(name);
        e.error = bytes ? 0 : err;
        if (kind == FileKind::own) {
            e.kind = RecordedEvent::Kind::own_read;
            // The game's own files may change during play, so each read keeps the whole content.
            if (bytes) e.content = *bytes;
            line(e);
        } else if (data_seen_.insert(e.name).second) {
            // Data files are noted at their first read alone, and by digest instead of content; a
            // failed first read counts as seen too.
            e.kind = RecordedEvent::Kind::data_file;
            if (bytes) e.digest = digest_bytes(*bytes);
            line(e);
        }
        return bytes;
    }

    int write(const std::string& name, const std::vector<std::string>& lines) override {
        RecordedEvent e{RecordedEvent::Kind::own_write};
        e.name = name;
        e.error = pass_write(name, lines);
        // The digest covers the lines the game meant to write, also when the write failed.
        e.digest = digest_lines(lines);
        line(e);
        return e.error;
    }

    void season_started() {
        RecordedEvent e{RecordedEvent::Kind::season, game.year, game.season};
        e.digest = state_digest(game);
        e.draws = random_.draws();
        line(e);
        flush();
    }

    void finish(const ProgramEnd& end) {
        // The code is cut to 0 to 255, the range the parser takes: -1 is noted as 255.
        RecordedEvent e{RecordedEvent::Kind::end, static_cast<std::uint32_t>(end.code & 255)};
        e.digest = state_digest(game);
        e.draws = random_.draws();
        line(e);
        flush();
    }

    void flush() {
        end_input_line();
        if (!pending_.empty()) sink_.write(pending_);
        pending_.clear();
    }

private:
    void closed(RecordedEvent::Where where, int end_signal) {
        RecordedEvent e{RecordedEvent::Kind::closed, static_cast<std::uint32_t>(end_signal)};
        e.where = where;
        // Has to be read before input() runs, which sets the sleep count back to 0.
        if (where == RecordedEvent::Where::sleep) e.detail = static_cast<std::uint32_t>(sleeps_);
        input(e);
    }

    void put_polls() {
        if (polls_no_ == 0) return;
        RecordedEvent e{RecordedEvent::Kind::polls_no, polls_no_};
        // Cleared before put_token, which may end the line and would otherwise write the same
        // count a second time.
        polls_no_ = 0;
        put_token(input_token(e));
    }

    void put_token(const std::string& token) {
        if (in_line_.empty()) in_line_ = "in";
        in_line_ += ' ';
        in_line_ += token;
        // The length is tested after the token is added, so a line may run past the limit but no
        // token is split.
        if (in_line_.size() >= input_line_length) end_input_line();
    }

    void end_input_line() {
        put_polls_only_if_pending();
        if (in_line_.empty()) return;
        pending_ += in_line_;
        pending_ += '\n';
        in_line_.clear();
    }

    // The "no" answers still counted go out before the line ends.
    void put_polls_only_if_pending() {
        if (polls_no_ == 0) return;
        RecordedEvent e{RecordedEvent::Kind::polls_no, polls_no_};
        polls_no_ = 0;
        if (in_line_.empty()) in_line_ = "in";
        // Appended directly, without put_token's length test, since the caller ends the line next.
        in_line_ += ' ';
        in_line_ += input_token(e);
    }

    void input(const RecordedEvent& e) {
        // The counted looks came before this answer: three without a key and then one with a key
        // read "n3 y".
        put_polls();
        put_token(input_token(e));
        sleeps_ = 0;
    }

    void line(const RecordedEvent& e) {
        // Ends the "in" line first, so keys and looks before this entry stay before it in the
        // text.
        end_input_line();
        pending_ += event_line(e);
        pending_ += '\n';
        sleeps_ = 0;
    }

    Backend& inner_;
    CountingRandom& random_;
    RecordingSink& sink_;
    bool timed_;
    std::uint32_t polls_no_ = 0;
    long sleeps_ = 0;  // sleeps since the last entry
    std::string in_line_;
    // Finished lines that flush() has not yet handed to the sink.
    std::string pending_;
    std::set<std::string> data_seen_;
};

}  // namespace

ProgramEnd record_program(Backend& backend, std::uint32_t seed, RecordingSink& sink, bool timed) {
    CountingRandom random(seed);
    Recorder recorder(backend, random, sink, timed);
    // Goes straight to the sink, ahead of any entry, because the parser expects the header first.
    sink.write(header_text(seed));
    ProgramEnd end;
    {
        FileTapInUse tap(recorder);
        const ChainedObserver turns(on_turn_started, [&] { recorder.season_started(); });
        try {
            end = run_program(recorder, random);
        } catch (...) {
            // What was played up to the exception is kept, without an "end" line; the exception
            // then goes on to the caller.
            recorder.flush();
            throw;
        }
    }
    // Stands after the block, so the tap is gone and no file access can follow the "end" line.
    recorder.finish(end);
    return end;
}

}  // namespace kel
