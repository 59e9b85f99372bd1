#include "replay/replay.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/catalogue.h"
#include "base/cp866.h"
#include "base/escape_controls.h"
#include "base/file_tap.h"
#include "base/folders.h"
#include "base/text_file.h"
#include "console/keys.h"
#include "game/season.h"
#include "model/game_state.h"
#include "model/random.h"
#include "phases/phase_trace.h"
#include "replay/counting_random.h"
#include "screens/scores_file.h"

namespace kel {

namespace {

using Kind = RecordedEvent::Kind;
using Where = RecordedEvent::Where;

// Thrown from inside the game to end the playback.
struct PlaybackStop {
    ReplayResult::Status status;
    std::string message;
    int end_signal = 0;
    bool timed_out = false;
};

std::string describe(const RecordedEvent* e) {
    if (!e) return "the end of the recording";
    switch (e->kind) {
        case Kind::polls_no: return "a look at the keyboard that found no key";
        case Kind::poll_yes: return "a look at the keyboard that found a key";
        case Kind::key: return "the key " + std::to_string(e->count);
        case Kind::closed: return "the player's side going";
        case Kind::data_file: return "a read of the data file " + e->name;
        case Kind::own_read: return "a read of the file " + e->name;
        case Kind::own_write: return "a write of the file " + e->name;
        case Kind::season:
            return "the start of year " + std::to_string(e->count) + ", " + season_name(static_cast<int>(e->detail));
        case Kind::end: return "the end of the game";
    }
    return "an entry";
}

// The digest of a data file's bytes as the file cache holds them. The
// cache hands out the same bytes game after game while the file stands
// as it was, so each thread keeps the digest of the bytes it last saw
// under each name, and reckons it again only for other bytes.
std::uint64_t data_digest(const std::shared_ptr<const std::string>& bytes) {
    struct Known {
        std::shared_ptr<const std::string> bytes;
        std::uint64_t digest = 0;
    };
    thread_local std::vector<Known> known;
    for (const Known& k : known)
        if (k.bytes == bytes) return k.digest;
    // A few files a game: the oldest goes once there are many more.
    if (known.size() >= 32) known.erase(known.begin());
    known.push_back({bytes, digest_bytes(*bytes)});
    return known.back().digest;
}

class Player final : public Backend, public FileTap {
public:
    Player(const Recording& rec, CountingRandom& random, Backend* viewer,
           std::optional<std::chrono::steady_clock::time_point> deadline)
        : version_(rec.version),
          next_(rec.events.begin()),
          end_(rec.events.end()),
          random_(random),
          viewer_(viewer),
          deadline_(deadline) {}

    // ---- the player's side, from the recording
    void present(const TextPage& page, const Cursor& cursor) override {
        if (viewer_) show(page, cursor);
    }

    KeyPoll key_waiting() override {
        if (viewer_) look_at_viewer();
        if (deadline_ && (++looks_ & 1023) == 0) check_deadline();
        const RecordedEvent& e = expect_input("a look at the keyboard");
        switch (e.kind) {
            case Kind::polls_no:
                if (++polls_taken_ == e.count) advance();
                return {false};
            case Kind::poll_yes: advance(); return {true};
            case Kind::closed:
                if (e.where == Where::poll) {
                    const int end_signal = static_cast<int>(e.count);
                    advance();
                    return {false, end_signal};
                }
                break;
            default: break;
        }
        diverge_at("the game looks at the keyboard where the recording has ", &e);
    }

    KeyPoll key_waiting_after(std::uint32_t micros, int times) override {
        if (const WaitResult r = sleep_micro_times(micros, times); r.closed()) return {false, r.end_signal};
        return key_waiting();
    }

    // Headless, the rounds of a field's spinner whose looks the recording
    // answers with no key pass at once: the waits among them are none of
    // the recording's business (a side that goes is an entry after them).
    long pass_rounds_without_key(std::uint32_t micros, int times) override {
        (void)micros;
        if (viewer_ || times <= 0) return 0;
        const RecordedEvent* e = peek();
        if (!e || e->kind != Kind::polls_no) return 0;
        const std::uint32_t rounds = e->count - polls_taken_;
        if (deadline_) {
            const std::uint32_t before = looks_;
            looks_ += rounds;
            if ((before >> 10) != (looks_ >> 10)) check_deadline();
        }
        advance();
        return static_cast<long>(rounds);
    }

    KeyPoll key_waiting_after_rounds(std::uint32_t micros, int times, long& passed) override {
        passed = Player::pass_rounds_without_key(micros, times);
        return Player::key_waiting_after(micros, times);
    }

    KeyResult read_key() override {
        const RecordedEvent& e = expect_input("a key");
        if (e.kind == Kind::key) {
            if (viewer_) wait_recorded(e.detail);
            const auto key = static_cast<std::uint8_t>(e.count);
            advance();
            return {key};
        }
        if (e.kind == Kind::closed && e.where == Where::read) {
            const int end_signal = static_cast<int>(e.count);
            advance();
            return {0, end_signal};
        }
        diverge_at("the game reads a key where the recording has ", &e);
    }

    // Sleeps have no entries of their own, so they are counted, and the count matters only where
    // the player's side went during one. A closed entry with detail 3 fires on the third sleep
    // since the entry before it. The counter is raised before the comparison for that reason.
    WaitResult sleep_micro(std::uint32_t micros) override {
        ++sleeps_;
        if (const RecordedEvent* e = peek(); e && e->kind == Kind::closed && e->where == Where::sleep &&
                                             e->detail == static_cast<std::uint32_t>(sleeps_)) {
            const int end_signal = static_cast<int>(e->count);
            advance();
            return {end_signal};
        }
        if (viewer_) viewer_sleep(micros);
        return {};
    }

    // Headless, the sleeps between two looks at the keyboard are taken at
    // once: only a recorded end of the player's side among them matters.
    WaitResult sleep_micro_times(std::uint32_t micros, int times) override {
        if (viewer_) return Backend::sleep_micro_times(micros, times);
        if (times <= 0) return {};
        if (const RecordedEvent* e = peek(); e && e->kind == Kind::closed && e->where == Where::sleep &&
                                             e->detail > static_cast<std::uint32_t>(sleeps_) &&
                                             e->detail <= static_cast<std::uint32_t>(sleeps_ + times)) {
            const int end_signal = static_cast<int>(e->count);
            advance();
            return {end_signal};
        }
        sleeps_ += times;
        return {};
    }

    // Headless, the recording's time is counted, not waited.
    bool clock_is_virtual() const override { return !viewer_; }

    WaitResult bell() override {
        if (const RecordedEvent* e = peek(); e && e->kind == Kind::closed && e->where == Where::bell) {
            const int end_signal = static_cast<int>(e->count);
            advance();
            return {end_signal};
        }
        if (viewer_) {
            if (const auto rung = viewer_->bell(); rung.closed()) viewer_gone(rung.end_signal);
        }
        return {};
    }

    // ---- the files, from the recording
    std::shared_ptr<const std::string> read(const std::string& file, int* error, FileKind kind) override {
        // A data file read before in this playback was checked then: the
        // pictures are read again for every screen. Headless, on the
        // playback's virtual clock, the bytes checked are the file's for the
        // whole playback, as a game on a virtual clock holds them.
        if (kind != FileKind::own)
            if (const auto before = data_read_.find(file); before != data_read_.end()) {
                if (!viewer_) {
                    if (error) *error = before->second.error;
                    return before->second.bytes;
                }
                int err = 0;
                auto bytes = pass_read(file, &err, kind);
                if (error) *error = err;
                return bytes;
            }
        // As the recorder names it: where the edition's data stand is this
        // machine's business (the game's folder, --data, the browser's pack).
        const std::string name = name_in_edition(file);
        if (kind == FileKind::own) {
            const RecordedEvent& e = expect("a read of the file ", name);
            if (e.kind != Kind::own_read || e.name != name)
                diverge("the game reads the file " + name + " where the recording has " + describe(&e));
            std::shared_ptr<const std::string> bytes;
            if (e.error == 0) {
                bytes = std::make_shared<const std::string>(e.content);
            } else if (error) {
                *error = e.error;
            }
            if (name == "scores") {
                hall_reached_ = true;
                last_scores_ = e.content;
            }
            advance();
            return bytes;
        }
        int err = 0;
        auto bytes = pass_read(file, &err, kind);
        if (error) *error = err;
        data_read_.emplace(file, DataRead{bytes, err});
        if (data_seen_.insert(name).second) {
            const RecordedEvent& e = expect("a read of the data file ", name);
            if (e.kind != Kind::data_file || e.name != name)
                diverge("the game reads the data file " + name + " where the recording has " + describe(&e));
            const bool same = bytes ? e.error == 0 && e.digest == data_digest(bytes) : e.error == err;
            // Played with it, and it is not here: the folder lacks it (a
            // playback away from the game's data, say), which is no change
            // of the file.
            if (!same && !bytes && err == error_file_not_found && e.error == 0)
                diverge("the data file " + name + " is missing here (the reign was played with it)");
            if (!same) diverge("the data file " + name + " is not the one the reign was played with");
            advance();
        }
        return bytes;
    }

    // A playback writes nothing: it takes no lock and clears nothing.
    bool reaches_disk() const override { return false; }

    int write(const std::string& name, const std::vector<std::string>& lines) override {
        const RecordedEvent& e = expect("a write of the file ", name);
        if (e.kind != Kind::own_write || e.name != name)
            diverge("the game writes the file " + name + " where the recording has " + describe(&e));
        if (e.digest != digest_lines(lines)) diverge("the game writes another " + name + " than the one recorded");
        if (name == "scores") written_scores_ = lines;
        const int error = e.error;
        if (error == 0 && name.ends_with(".sav")) saved_ = true;
        advance();
        return error;
    }

    // ---- the checks
    void season_started() {
        const RecordedEvent& e = expect("a season's start");
        if (e.kind != Kind::season) diverge("the game starts a season where the recording has " + describe(&e));
        if (e.count != game.year || e.detail != game.season)
            diverge("the game starts this season where the recording starts year " + std::to_string(e.count) + ", " +
                    season_name(static_cast<int>(e.detail)));
        check_state(e);
        advance();
        ++seasons_;
        if (deadline_) check_deadline();
        tell();
        if (stepping_) {
            stepping_ = false;
            pause();
        }
    }

    void finished(const ProgramEnd& end) {
        const RecordedEvent* e = peek();
        if (!e) cut_short();
        if (e->kind != Kind::end) diverge("the game ends where the recording has " + describe(e));
        // The code is cut to its low byte before comparing, so an end code of 256 matches a
        // recorded 0.
        if (e->count != static_cast<std::uint32_t>(end.code & 255))
            diverge("the game ends with exit code " + std::to_string(end.code) + ", the recording with " +
                    std::to_string(e->count));
        check_state(*e);
        advance();
    }

    [[noreturn]] void cut_short() {
        throw PlaybackStop{ReplayResult::Status::cut_short, place() + ": the recording ends here"};
    }

    std::string place() const {
        // Until a season has been checked, the year and season in the game state are not used to
        // name the place.
        if (seasons_ == 0) return "before the first season";
        return "year " + std::to_string(game.year) + ", " + season_name(game.season);
    }

    long seasons() const { return seasons_; }
    bool saved() const { return saved_; }
    bool hall_reached() const { return hall_reached_; }
    const std::string& last_scores() const { return last_scores_; }
    const std::vector<std::string>& written_scores() const { return written_scores_; }

private:
    // The entry the game comes to next; what it refers to lasts until the
    // next advance().
    const RecordedEvent* peek() const { return next_ != end_ ? &*next_ : nullptr; }

    // Both counters are relative to the current entry, so they start again whenever the cursor
    // moves.
    void advance() {
        ++next_;
        polls_taken_ = 0;
        sleeps_ = 0;
    }

    // `what` (and the name after it) is only read when the game has left
    // the recorded path, so a look at the keyboard or a file's read costs
    // no text of its own.
    const RecordedEvent& expect(std::string_view what, std::string_view name = {}) {
        const RecordedEvent* e = peek();
        if (!e) cut_short();
        if (e->kind == Kind::end) goes_on(what, name);
        return *e;
    }

    [[noreturn, gnu::cold, gnu::noinline]] void goes_on(std::string_view what, std::string_view name) {
        diverge("the game goes on (" + std::string(what) + std::string(name) + ") where the recording ends it");
    }

    [[noreturn, gnu::cold, gnu::noinline]] void diverge_at(std::string_view what, const RecordedEvent* e) {
        diverge(std::string(what) + describe(e));
    }

    const RecordedEvent& expect_input(std::string_view what) {
        const RecordedEvent& e = expect(what);
        return e;
    }

    void check_state(const RecordedEvent& e) {
        if (e.draws != random_.draws())
            diverge(std::to_string(random_.draws()) + " draws so far where the recording has " +
                    std::to_string(e.draws));
        if (e.digest != state_digest(game, version_)) diverge("the state of the game is not the one recorded");
    }

    [[noreturn, gnu::cold]] void diverge(const std::string& what) {
        throw PlaybackStop{ReplayResult::Status::diverged, place() + ": " + what};
    }

    void check_deadline() {
        if (std::chrono::steady_clock::now() > *deadline_)
            throw PlaybackStop{ReplayResult::Status::diverged, place() + ": the playback takes longer than allowed", 0,
                               true};
    }

    // ---- the viewer
    [[gnu::noinline]] void show(const TextPage& page, const Cursor& cursor) {
        if (!told_) {
            told_ = true;
            tell();
        }
        viewer_->present(page, cursor);
    }

    [[noreturn]] void viewer_gone(int end_signal) { throw PlaybackStop{ReplayResult::Status::closed, "", end_signal}; }

    // Takes keys until none is waiting, so several pressed together all count. A space in here
    // blocks inside pause() until the viewer goes on.
    void look_at_viewer() {
        for (;;) {
            const KeyPoll poll = viewer_->key_waiting();
            if (poll.closed()) viewer_gone(poll.end_signal);
            if (!poll.waiting) return;
            steer(viewer_key());
        }
    }

    std::uint8_t viewer_key() {
        const KeyResult k = viewer_->read_key();
        if (k.closed()) viewer_gone(k.end_signal);
        if (k.key != 0) return k.key;
        // An extended key steers nothing.
        const KeyResult scan = viewer_->read_key();
        if (scan.closed()) viewer_gone(scan.end_signal);
        return 0;
    }

    // What the viewer's key does; true when it ends a pause.
    bool steer(std::uint8_t k) {
        switch (k) {
            case ' ':
                if (paused_) return true;
                pause();
                return false;
            case 's':
            case 'S': stepping_ = true; return true;
            case 'f':
            case 'F':
                speed_ = speed_ == 1 ? 4 : speed_ == 4 ? 16 : 1;
                tell();
                return false;
            case key_esc:
            case 'q':
            case 'Q': throw PlaybackStop{ReplayResult::Status::left, ""};
            default: return false;
        }
    }

    void pause() {
        paused_ = true;
        tell();
        while (!steer(viewer_key())) {}
        paused_ = false;
        tell();
    }

    // The playback's state, outside the page.
    void tell() {
        if (viewer_) viewer_->show_status(playback_status(paused_, speed_, seasons_ > 0, game.year, game.season));
    }

    void viewer_sleep(std::uint32_t micros) {
        // What the division leaves over is carried to the next sleep, so short sleeps are not lost
        // at high speed. At speed 4, a sleep of 10 microseconds waits 2 and carries 2; another 10
        // makes 12 and waits 3.
        carry_us_ += micros;
        const std::uint64_t due = carry_us_ / static_cast<std::uint64_t>(speed_);
        if (due == 0) return;
        carry_us_ -= due * static_cast<std::uint64_t>(speed_);
        if (const auto slept = viewer_->sleep_micro(static_cast<std::uint32_t>(due)); slept.closed())
            viewer_gone(slept.end_signal);
    }

    // The time the player took before the key, at the speed chosen, with
    // the viewer's keys seen to meanwhile.
    void wait_recorded(std::uint32_t ms) {
        std::uint64_t left_us = static_cast<std::uint64_t>(ms) * 1000;
        constexpr std::uint64_t step_us = 50'000;
        while (left_us > 0) {
            // The step grows with the speed, so the viewer's keys are looked at about every 50 ms
            // of real time. At speed 1 a wait of 120 ms goes in steps of 50, 50 and 20; at speed 4
            // it is one step of 120, slept in 30.
            const std::uint64_t chunk = std::min(left_us, step_us * static_cast<std::uint64_t>(speed_));
            left_us -= chunk;
            viewer_sleep(static_cast<std::uint32_t>(chunk));
            look_at_viewer();
        }
    }

    int version_;  // of the recording: its state digest
    RecordedEvents::const_iterator next_;
    const RecordedEvents::const_iterator end_;
    CountingRandom& random_;
    Backend* viewer_;
    std::uint32_t polls_taken_ = 0;              // of the polls_no entry at next_
    long sleeps_ = 0;                            // since the last entry
    std::unordered_set<std::string> data_seen_;  // as the recording names them
    // The data files read so far, as the game asked for them, and what the
    // first read of each gave.
    struct DataRead {
        std::shared_ptr<const std::string> bytes;
        int error = 0;
    };
    std::unordered_map<std::string, DataRead> data_read_;
    long seasons_ = 0;
    bool saved_ = false;
    bool hall_reached_ = false;
    std::string last_scores_;
    std::vector<std::string> written_scores_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::uint32_t looks_ = 0;
    int speed_ = 1;
    std::uint64_t carry_us_ = 0;
    bool paused_ = false;
    bool told_ = false;  // the state shown once, with the first page
    bool stepping_ = false;
};

}  // namespace

ReplayResult replay_recording(const Recording& recording, Backend* viewer,
                              std::optional<std::chrono::steady_clock::time_point> deadline) {
    CountingRandom random(recording.seed);
    Player player(recording, random, viewer, viewer ? std::nullopt : deadline);
    ReplayResult result;
    {
        FileTapInUse tap(player);
        const ChainedObserver turns(on_turn_started, [&] { player.season_started(); });
        try {
            if (recording.edition != game_edition())
                throw PlaybackStop{ReplayResult::Status::diverged,
                                   "before the first season: a recording of the edition \"" + recording.edition +
                                       "\", this game is the edition \"" + std::string(game_edition()) + "\""};
            result.end = run_program(player, random);
            player.finished(result.end);
        } catch (const PlaybackStop& stop) {
            result.status = stop.status;
            // It quotes the recording (names of files, words): shown
            // with its control bytes escaped.
            result.divergence = escape_controls(stop.message);
            result.timed_out = stop.timed_out;
            if (stop.status == ReplayResult::Status::closed) result.end.code = 128 + stop.end_signal;
        }
    }
    result.year = game.year;
    result.season = game.season;
    result.people = game.people.value();
    result.seasons = player.seasons();
    result.hall_reached = player.hall_reached();
    if (result.hall_reached) {
        // A recorded hall of fame that the game could not read ended it
        // with a run-time error: no place.
        result.hall_place = 11;
        try {
            auto file = TextFile::from_bytes(player.last_scores());
            result.hall_place = score_place(read_scores(file), game.people.value());
        } catch (const ProgramEnd&) {}
        const auto& lines = player.written_scores();
        const auto at = static_cast<std::size_t>(result.hall_place - 1) * 3;
        if (result.hall_place <= 10 && lines.size() > at + 1) {
            result.hall_name = lines[at];
            result.hall_status = lines[at + 1];
        }
    }
    // As the game reported it, also when the playback stopped before the
    // program's end.
    result.reign = result.end.notes.reign != ReignEnd::none ? result.end.notes.reign : game.end_notes.reign;
    const int code = result.end.code;
    const bool by_the_rules =
        result.reign == ReignEnd::overthrow || result.reign == ReignEnd::retirement || result.reign == ReignEnd::death;
    if (by_the_rules)
        result.ending = reign_end_name(result.reign);
    else if (code > 128 && code < 128 + 65)
        result.ending = "closed by signal " + std::to_string(code - 128);
    else if (code != 0)
        result.ending = "error " + std::to_string(code);
    else
        result.ending = reign_end_name(result.reign == ReignEnd::none ? ReignEnd::left : result.reign);
    return result;
}

std::string playback_status(bool paused, int speed, bool in_season, int year, int season) {
    std::string line = cp866_to_utf8("Запись: "_t);
    line += cp866_to_utf8(paused ? "пауза"_t : "идёт"_t);
    line += std::string(" x") + std::to_string(speed);
    if (in_season) {
        line += cp866_to_utf8(", год "_t) + std::to_string(year) + ", ";
        switch (season) {
            case 1: line += cp866_to_utf8("зима"_t); break;
            case 2: line += cp866_to_utf8("весна"_t); break;
            case 3: line += cp866_to_utf8("лето"_t); break;
            case 4: line += cp866_to_utf8("осень"_t); break;
            default: line += std::to_string(season);
        }
    }
    return line + cp866_to_utf8(". Пробел-пауза S-сезон F-быстрее Q-выход"_t);
}

std::string verify_line(const ReplayResult& r) {
    using S = ReplayResult::Status;
    // A divergence gives no figures, since the state it stopped in is not the reign's; a cut short
    // recording still reports how far it came.
    if (r.status == S::diverged) return "diverges: " + r.divergence;
    std::string line = r.status == S::cut_short ? "cut short (" + r.divergence + ")" : r.ending;
    line += ", year " + std::to_string(r.year) + ", " + std::to_string(r.people) + " people, ";
    // Places above 10 count as not entered, which includes the 11 set when the recorded scores
    // could not be read.
    if (!r.hall_reached)
        line += "no hall of fame";
    else if (r.hall_place > 10)
        line += "hall of fame: not entered";
    else
        line += "hall of fame: place " + std::to_string(r.hall_place);
    return line;
}

}  // namespace kel
