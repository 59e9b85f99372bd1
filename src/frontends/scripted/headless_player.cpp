/*
 * Plays random keys on a virtual clock that moves only when the game sleeps, skips rounds or
 * blocks on a read. Once the clock reaches next_key_us_, a look at the keyboard has press() fill
 * pending_; read_key() empties it byte by byte and draws the pause before the next press. Every
 * choice comes from one generator, so adding, dropping or reordering a draw changes the keys a
 * seed gives.
 */
#include "frontends/scripted/headless_player.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "frontends/scripted/scripted_backend.h"

namespace kel {

std::string HeadlessPlayerBase::codes(std::uint8_t first, std::uint8_t last) {
    std::string out;
    // The counter is an int because a std::uint8_t would wrap after 255 and never pass a last of
    // 255.
    for (int c = first; c <= last; ++c) out.push_back(static_cast<char>(c));
    return out;
}

template <typename Engine>
BasicHeadlessPlayer<Engine>::BasicHeadlessPlayer(std::uint32_t seed, KeyMix mix) : mix_(std::move(mix)), rng_(seed) {
    for (const auto& way : mix_.ways) {
        if (way.weight < 0 || way.keys.empty()) throw std::invalid_argument("a way of choosing keys with no keys");
        total_weight_ += way.weight;
    }
    if (total_weight_ <= 0) throw std::invalid_argument("a key mix with no way of choosing a key");
}

template <typename Engine>
std::uint64_t BasicHeadlessPlayer<Engine>::below(std::uint64_t n) {
    if constexpr (std::is_same_v<Engine, SplitMix64>)
        return rng_.below(n);
    else
        // The soaks' seeds were chosen for the keys their distribution gives.
        return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_);
}

template <typename Engine>
std::uint8_t BasicHeadlessPlayer<Engine>::pick(const std::string& keys) {
    // A single key costs no draw, which is part of the sequence a seed produces.
    if (keys.size() == 1) return static_cast<std::uint8_t>(keys[0]);
    return static_cast<std::uint8_t>(keys[below(keys.size())]);
}

template <typename Engine>
void BasicHeadlessPlayer<Engine>::press() {
    // With weights 3 and 1, r is 0..3: 0..2 take the first way, while 3 becomes 0 after the
    // subtraction and takes the second.
    auto r = static_cast<int>(below(static_cast<std::uint64_t>(total_weight_)));
    for (const auto& way : mix_.ways) {
        if (r < way.weight) {
            pending_next_ = 0;
            pending_count_ = 0;
            if (way.extended) pending_[pending_count_++] = 0;
            pending_[pending_count_++] = pick(way.keys);
            return;
        }
        r -= way.weight;
    }
}

template <typename Engine>
KeyPoll BasicHeadlessPlayer<Engine>::key_waiting() {
    return look();
}

template <typename Engine>
KeyPoll BasicHeadlessPlayer<Engine>::look() {
    if (pending_next_ < pending_count_) return {true};
    if (clock_us_ >= next_key_us_) press();
    // Polling alone never moves idle_since_us_, so a key left unread does not stop the limit from
    // being reached.
    if (clock_us_ > idle_since_us_ + idle_limit_us) throw ScriptExhausted("player idle");
    return {pending_next_ < pending_count_};
}

template <typename Engine>
KeyResult BasicHeadlessPlayer<Engine>::read_key() {
    if (++keys_ > key_limit) throw ScriptExhausted("a game took too many keys: it seems stuck");
    if (pending_next_ == pending_count_) {
        // A blocking read jumps to the moment of the next key, so the look below is sure to press
        // one; max keeps the clock from running backwards.
        clock_us_ = std::max(clock_us_, next_key_us_);
        key_waiting();
    }
    const auto k = pending_[pending_next_++];
    idle_since_us_ = clock_us_;
    next_key_us_ = clock_us_ + below(mix_.max_pause_us + 1);
    return {k};
}

template <typename Engine>
long BasicHeadlessPlayer<Engine>::pass_rounds_without_key(std::uint32_t micros, int times) {
    const std::uint64_t round = static_cast<std::uint64_t>(micros) * static_cast<std::uint64_t>(times > 0 ? times : 0);
    if (round == 0 || pending_next_ < pending_count_) return 0;
    // The looks after k rounds find no key while clock + k * round stays
    // before the next key, and stop no game while it stays within the
    // hour.
    const std::uint64_t idle_end = idle_since_us_ + idle_limit_us;
    // Past this test both subtractions below are free of unsigned wrap.
    if (clock_us_ + round >= next_key_us_ || clock_us_ + round > idle_end) return 0;
    // The 1 keeps the last look strictly before the key: with the key 1000 away and rounds of 250,
    // 999 / 250 passes 3, and the look at 1000 is left to the caller.
    std::uint64_t rounds = (next_key_us_ - clock_us_ - 1) / round;
    rounds = std::min(rounds, (idle_end - clock_us_) / round);
    clock_us_ += rounds * round;
    return static_cast<long>(rounds);
}

template <typename Engine>
WaitResult BasicHeadlessPlayer<Engine>::sleep_micro(std::uint32_t micros) {
    clock_us_ += micros;
    return {};
}

template class BasicHeadlessPlayer<std::mt19937>;
template class BasicHeadlessPlayer<SplitMix64>;

}  // namespace kel
