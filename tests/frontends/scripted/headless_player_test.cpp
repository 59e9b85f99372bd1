// The headless player of the soak and the benchmark: its keys follow the
// mix and its seed alone, arrive only once their pause has passed on the
// virtual clock, and a game that never ends is stopped.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "frontends/scripted/headless_player.h"
#include "frontends/scripted/scripted_backend.h"

namespace kel::test {
namespace {

const HeadlessPlayer::KeyMix mix{
    {
        {3, "ab"},
        {0, "z"},  // never chosen
        {1, {59, 60}, true},
    },
    1000,
};

// The keys read, an extended key as 0 and its scan code.
std::string play(std::uint32_t seed, int keys) {
    HeadlessPlayer p(seed, mix);
    std::string out;
    for (int i = 0; i < keys; ++i) out.push_back(static_cast<char>(p.read_key().key));
    return out;
}

TEST(HeadlessPlayerTest, KeysFollowTheMixAndTheSeed) {
    const std::string keys = play(7, 4000);
    EXPECT_EQ(keys, play(7, 4000));
    EXPECT_NE(keys, play(8, 4000));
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

}  // namespace
}  // namespace kel::test
