// The headless player of the soak and the benchmark: its keys follow the
// mix and its seed alone, arrive only once their pause has passed on the
// virtual clock, and a game that never ends is stopped.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "frontends/scripted/headless_player.h"
#include "frontends/scripted/scripted_backend.h"
#include "game/season.h"
#include "harness.h"
#include "model/random.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/replay.h"

namespace kel::test {
namespace {

// The benchmark's kind of player: digits, Enter and the answers, a
// fraction of a second apart.
const HeadlessPlayer::KeyMix headless_mix{{{40, "0123456789"}, {25, {key_enter}}, {15, "1"}, {10, "0"}, {10, " "}},
                                          300000};

const HeadlessPlayer::KeyMix mix{
    {
        {3, "ab"},
        {0, "z"},  // never chosen
        {1, {59, 60}, true},
    },
    1000,
};

// The keys read, an extended key as 0 and its scan code.
template <typename Player>
std::string play(std::uint32_t seed, int keys) {
    Player p(seed, mix);
    std::string out;
    for (int i = 0; i < keys; ++i) out.push_back(static_cast<char>(p.read_key().key));
    return out;
}

// Both generators give the one mix: the soaks' and the benchmark's.
template <typename Player>
void check_keys_follow_the_mix_and_the_seed() {
    const std::string keys = play<Player>(7, 4000);
    EXPECT_EQ(keys, play<Player>(7, 4000));
    EXPECT_NE(keys, play<Player>(8, 4000));
    std::map<char, int> count;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == 0) {
            ASSERT_LT(i + 1, keys.size());
            const char scan = keys[++i];
            EXPECT_TRUE(scan == 59 || scan == 60) << int(scan);
            ++count['x'];
        } else {
            ++count[keys[i]];
        }
    }
    EXPECT_EQ(count.count('z'), 0u);
    EXPECT_EQ(count.size(), 3u);  // a, b and the extended keys
    // Weights 3 : 1 between the plain and the extended ways, "ab" evenly.
    const int chosen = count['a'] + count['b'] + count['x'];
    EXPECT_NEAR(count['x'] / double(chosen), 0.25, 0.03);
    EXPECT_NEAR(count['a'] / double(count['a'] + count['b']), 0.5, 0.04);
}

TEST(HeadlessPlayerTest, KeysFollowTheMixAndTheSeed) {
    check_keys_follow_the_mix_and_the_seed<HeadlessPlayer>();
    check_keys_follow_the_mix_and_the_seed<QuickHeadlessPlayer>();
    // The two generators are two players, not one under two names.
    EXPECT_NE(play<HeadlessPlayer>(7, 100), play<QuickHeadlessPlayer>(7, 100));
}

// The pauses between keys spread evenly over 0..max_pause_us.
TEST(HeadlessPlayerTest, QuickPlayersPausesSpreadOverTheirRange) {
    QuickHeadlessPlayer p(3, {{{1, "a"}}, 1000});
    long short_pauses = 0, waited = 0;
    const int keys = 4000;
    for (int i = 0; i < keys; ++i) {
        p.read_key();
        int polls = 0;
        while (!p.key_waiting().waiting) {
            p.sleep_micro(100);
            ++polls;
        }
        ASSERT_LE(polls, 11);  // never past the longest pause
        waited += polls;
        if (polls <= 5) ++short_pauses;
    }
    EXPECT_NEAR(short_pauses / double(keys), 0.5, 0.05);
    EXPECT_NEAR(waited / double(keys), 5.5, 0.4);
}

TEST(HeadlessPlayerTest, AKeyArrivesOnlyAfterItsPause) {
    HeadlessPlayer p(1, {{{1, "a"}}, 1000000});
    EXPECT_TRUE(p.key_waiting().waiting);  // the first key comes at once
    p.read_key();
    int polls = 0;
    while (!p.key_waiting().waiting) {
        p.sleep_micro(1000);
        ++polls;
    }
    EXPECT_LE(polls, 1000);
    EXPECT_GT(polls, 0);  // this seed's first pause is longer than a millisecond
}

TEST(HeadlessPlayerTest, AStuckGameIsStopped) {
    HeadlessPlayer reader(1, mix);
    for (long i = 0; i < HeadlessPlayer::key_limit; ++i) reader.read_key();
    EXPECT_THROW(reader.read_key(), ScriptExhausted);

    HeadlessPlayer poller(1, {{{1, "a"}}, 1000});
    poller.read_key();
    for (int i = 0; i < 3600; ++i) poller.sleep_micro(1000000);
    poller.sleep_micro(1);
    EXPECT_THROW(poller.key_waiting(), ScriptExhausted);

    EXPECT_THROW(HeadlessPlayer(1, {{}, 10}), std::invalid_argument);
    EXPECT_THROW(HeadlessPlayer(1, {{{1, ""}}, 10}), std::invalid_argument);
}

// Rounds let pass at once end where the looks one by one find the next
// key, or stop the game at the same round after the hour without one.
TEST(HeadlessPlayerTest, RoundsAtOnceEndAtTheKeyOrTheHour) {
    const HeadlessPlayer::KeyMix slow{{{1, "a"}}, 2 * HeadlessPlayer::idle_limit_us};
    // The rounds until a look finds the key (true) or the game counts as stuck.
    auto rounds_until = [&](std::uint32_t seed, bool at_once) -> std::pair<long, bool> {
        HeadlessPlayer p(seed, slow);
        p.read_key();
        long rounds = 0;
        try {
            for (;;) {
                if (at_once) rounds += p.pass_rounds_without_key(3000, 15);
                ++rounds;
                if (p.key_waiting_after(3000, 15).waiting) return {rounds, true};
            }
        } catch (const ScriptExhausted&) { return {rounds, false}; }
    };
    int keys = 0, stuck = 0;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        const auto one_by_one = rounds_until(seed, false);
        EXPECT_EQ(rounds_until(seed, true), one_by_one) << "seed " << seed;
        ++(one_by_one.second ? keys : stuck);
    }
    EXPECT_GT(keys, 0);
    EXPECT_GT(stuck, 0);
}

// The player, with every wait and every look of the game handed to it one
// by one (as any backend gets them unless it takes a run of them at once),
// or the runs handed on whole; everything the game asks of it counted.
class WaitByWait : public Backend {
public:
    explicit WaitByWait(HeadlessPlayer& player, bool split) : player_(player), split_(split) {}
    void present(const TextPage& page, const Cursor& cursor) override { player_.present(page, cursor); }
    KeyPoll key_waiting() override {
        ++polls;
        return player_.key_waiting();
    }
    KeyResult read_key() override { return player_.read_key(); }
    WaitResult sleep_micro(std::uint32_t micros) override { return player_.sleep_micro(micros); }
    WaitResult sleep_micro_times(std::uint32_t micros, int times) override {
        return split_ ? Backend::sleep_micro_times(micros, times) : player_.sleep_micro_times(micros, times);
    }
    KeyPoll key_waiting_after(std::uint32_t micros, int times) override {
        if (split_) return Backend::key_waiting_after(micros, times);
        ++polls;
        return player_.key_waiting_after(micros, times);
    }
    long pass_rounds_without_key(std::uint32_t micros, int times) override {
        if (split_) return 0;
        const long rounds = player_.pass_rounds_without_key(micros, times);
        polls += rounds;
        rounds_at_once += rounds;
        return rounds;
    }
    KeyPoll key_waiting_after_rounds(std::uint32_t micros, int times, long& passed) override {
        if (split_) return Backend::key_waiting_after_rounds(micros, times, passed);
        const KeyPoll poll = player_.key_waiting_after_rounds(micros, times, passed);
        polls += passed + 1;
        rounds_at_once += passed;
        return poll;
    }
    bool clock_is_virtual() const override { return player_.clock_is_virtual(); }
    long polls = 0;
    long rounds_at_once = 0;

private:
    HeadlessPlayer& player_;
    bool split_;
};

// The PC's generator, each draw's count and value written down.
class DrawLog : public Random {
public:
    explicit DrawLog(std::uint32_t seed) : pc_(seed) {}
    std::int32_t below(std::int32_t n) override {
        const std::int32_t v = pc_.below(n);
        draws.push_back({n, v});
        return v;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> draws;

private:
    SeededRandom pc_;
};

// The spinner's waits, and the rounds of waits and looks before a key,
// taken at once on the virtual clock change nothing the game does: the
// same looks at the keyboard, the same draws, the same keys and the same
// last screen as when each wait and each look comes on its own.
TEST(HeadlessPlayerTest, WaitsTakenAtOnceChangeNothingOfTheGame) {
    ScratchDir dir;
    copy_shipped_data();
    const HeadlessPlayer::KeyMix& typed = headless_mix;
    struct Played {
        int code;
        long polls, keys, rounds_at_once;
        std::vector<std::pair<std::int32_t, std::int32_t>> draws;
        std::vector<std::uint8_t> page;
    };
    auto play_reign = [&](std::uint32_t seed, bool split) {
        HeadlessPlayer player(seed, typed);
        WaitByWait backend(player, split);
        DrawLog draws(seed);
        const ProgramEnd end = run_program(backend, draws);
        return Played{end.code,      backend.polls,
                      player.keys(), backend.rounds_at_once,
                      draws.draws,   {console().page.bytes.begin(), console().page.bytes.end()}};
    };
    long polls = 0, rounds_at_once = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Played split = play_reign(seed, true);
        const Played at_once = play_reign(seed, false);
        EXPECT_EQ(at_once.code, split.code);
        EXPECT_EQ(at_once.polls, split.polls);
        EXPECT_EQ(at_once.keys, split.keys);
        EXPECT_EQ(at_once.draws, split.draws);
        EXPECT_EQ(at_once.page, split.page);
        polls += split.polls;
        rounds_at_once += at_once.rounds_at_once;
    }
    EXPECT_GT(polls, 1000) << "the reigns hardly waited in a field";
    EXPECT_GT(rounds_at_once, polls / 4) << "the rounds before a key hardly ever passed at once";
}

// A reign recorded with the rounds before each key taken at once is the
// recording made look by look, and it plays back exactly.
TEST(HeadlessPlayerTest, RoundsTakenAtOnceRecordTheSameReign) {
    ScratchDir dir;
    copy_shipped_data();
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string text[2];
        for (const bool split : {true, false}) {
            HeadlessPlayer player(seed, headless_mix);
            WaitByWait backend(player, split);
            StringSink sink;
            record_program(backend, seed, sink, false);
            text[split] = sink.text();
        }
        EXPECT_EQ(text[0], text[1]);
        const ReplayResult back = replay_recording(parse_recording(text[0]));
        EXPECT_EQ(back.status, ReplayResult::Status::exact) << back.divergence;
    }
}

}  // namespace
}  // namespace kel::test
