// A player with no screen, for soaks, benchmarks and simulations: keys
// pressed at random, each a random pause after the game has read the one
// before, on a virtual clock (the game's waits cost no real time). The keys
// come from the player's own generator, seeded apart from the game's, so
// the same seed presses the same keys into the same game.
//
// Two players of one behaviour, told apart by their generator: the soaks'
// HeadlessPlayer draws from std::mt19937 (their seeds were chosen for the
// reigns it plays), the benchmark's QuickHeadlessPlayer from SplitMix64, a
// few instructions a draw, so that a timed reign measures the game and not
// the typist.
#pragma once
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/backend.h"

namespace kel {

// What both players share: the mix of keys and the limits.
class HeadlessPlayerBase : public Backend {
public:
    // One way a key is chosen: taken with weight out of the sum of all the
    // ways' weights, then one of keys, each place in it as likely (a key
    // listed twice comes twice as often). An extended way presses 0 and
    // then the scan code chosen.
    struct Way {
        int weight;
        std::string keys;
        bool extended = false;
    };
    struct KeyMix {
        std::vector<Way> ways;
        std::uint64_t max_pause_us;  // the longest pause before a key
    };
    // The codes first..last, as the keys of a way.
    static std::string codes(std::uint8_t first, std::uint8_t last);

    // More keys than this in one game, or an hour of virtual time with the
    // game polling but never reading a key, and the game counts as stuck:
    // the player throws ScriptExhausted.
    static constexpr long key_limit = 200000;
    static constexpr std::uint64_t idle_limit_us = 3600ull * 1000000ull;
};

// SplitMix64: a 64-bit counter stepped by a constant and mixed; a uniform
// random bit generator for <random>'s distributions. The quick player
// draws below a bound itself, by the high half of the draw times the
// bound: two instructions, where a distribution spends dozens.
class SplitMix64 {
public:
    using result_type = std::uint64_t;
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // A number in 0..n-1 (any 64-bit number when n is 0).
    std::uint64_t below(std::uint64_t n) {
        const std::uint64_t r = (*this)();
        if (n == 0) return r;
        return static_cast<std::uint64_t>((static_cast<unsigned __int128>(r) * n) >> 64);
    }

private:
    std::uint64_t state_;
};

template <typename Engine>
class BasicHeadlessPlayer final : public HeadlessPlayerBase {
public:
    BasicHeadlessPlayer(std::uint32_t seed, KeyMix mix);

    void present(const TextPage&, const Cursor&) override {}
    bool shows_pages() const override { return false; }
    KeyPoll key_waiting() override;
    KeyResult read_key() override;
    WaitResult sleep_micro(std::uint32_t micros) override;
    // All at once: nothing the player does depends on the waits between
    // two looks at the keyboard.
    WaitResult sleep_micro_times(std::uint32_t micros, int times) override {
        clock_us_ += static_cast<std::uint64_t>(micros) * static_cast<std::uint64_t>(times > 0 ? times : 0);
        return {};
    }
    KeyPoll key_waiting_after(std::uint32_t micros, int times) override {
        sleep_micro_times(micros, times);
        return look();
    }
    // The player knows when its next key comes: the rounds whose looks
    // come before it pass at once, up to the hour without a key read that
    // ends a stuck game (the look after that throws as it would have).
    long pass_rounds_without_key(std::uint32_t micros, int times) override;
    KeyPoll key_waiting_after_rounds(std::uint32_t micros, int times, long& passed) override {
        passed = BasicHeadlessPlayer::pass_rounds_without_key(micros, times);
        return BasicHeadlessPlayer::key_waiting_after(micros, times);
    }
    bool clock_is_virtual() const override { return true; }

    long keys() const { return keys_; }

private:
    KeyPoll look();
    void press();
    std::uint8_t pick(const std::string& keys);
    // A number in 0..n-1 from the player's generator.
    std::uint64_t below(std::uint64_t n);

    KeyMix mix_;
    int total_weight_ = 0;
    Engine rng_;
    // The keys pressed and not read yet: an extended key is two.
    std::uint8_t pending_[2] = {};
    int pending_count_ = 0;
    int pending_next_ = 0;
    std::uint64_t clock_us_ = 0;
    std::uint64_t next_key_us_ = 0;
    std::uint64_t idle_since_us_ = 0;
    long keys_ = 0;
};

using HeadlessPlayer = BasicHeadlessPlayer<std::mt19937>;
using QuickHeadlessPlayer = BasicHeadlessPlayer<SplitMix64>;

extern template class BasicHeadlessPlayer<std::mt19937>;
extern template class BasicHeadlessPlayer<SplitMix64>;

}  // namespace kel
