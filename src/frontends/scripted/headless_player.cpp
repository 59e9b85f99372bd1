/*
 * Plays by pressing random keys on a virtual clock that moves only through the game's waits and
 * blocking reads. A press puts one or two codes into the pending queue, polling reports them and
 * reading takes them; each read then draws the time from which the next press may come.
 */
#include "frontends/scripted/headless_player.h"

#include <algorithm>
#include <stdexcept>

#include "frontends/scripted/scripted_backend.h"

namespace kel {

std::string HeadlessPlayer::codes(std::uint8_t first, std::uint8_t last) {
    std::string out;
    for (int c = first; c <= last; ++c) out.push_back(static_cast<char>(c));
    return out;
}

HeadlessPlayer::HeadlessPlayer(std::uint32_t seed, KeyMix mix) : mix_(std::move(mix)), rng_(seed) {
    for (const auto& way : mix_.ways) {
        if (way.weight < 0 || way.keys.empty()) throw std::invalid_argument("a way of choosing keys with no keys");
        total_weight_ += way.weight;
    }
    if (total_weight_ <= 0) throw std::invalid_argument("a key mix with no way of choosing a key");
}

std::uint8_t HeadlessPlayer::pick(const std::string& keys) {
    if (keys.size() == 1) return static_cast<std::uint8_t>(keys[0]);
    const auto i = std::uniform_int_distribution<int>(0, static_cast<int>(keys.size()) - 1)(rng_);
    return static_cast<std::uint8_t>(keys[static_cast<std::size_t>(i)]);
}

void HeadlessPlayer::press() {
    // The draw is walked down the ways: with weights 3 and 1, a draw of 3 passes the first,
    // becomes 0 and picks the second.
    int r = std::uniform_int_distribution<int>(0, total_weight_ - 1)(rng_);
    for (const auto& way : mix_.ways) {
        if (r < way.weight) {
            if (way.extended) pending_.push_back(0);
            pending_.push_back(pick(way.keys));
            return;
        }
        r -= way.weight;
    }
}

KeyPoll HeadlessPlayer::key_waiting() {
    if (!pending_.empty()) return {true};
    if (clock_us_ >= next_key_us_) press();
    if (clock_us_ > idle_since_us_ + idle_limit_us) throw ScriptExhausted("player idle");
    return {!pending_.empty()};
}

KeyResult HeadlessPlayer::read_key() {
    // Codes are counted, so an extended key counts as two.
    if (++keys_ > key_limit) throw ScriptExhausted("a game took too many keys: it seems stuck");
    if (pending_.empty()) {
        // A blocking read jumps the clock to the next key's time, so the key_waiting() call below
        // is sure to press one; the clock never moves back.
        clock_us_ = std::max(clock_us_, next_key_us_);
        key_waiting();
    }
    const auto k = pending_.front();
    pending_.pop_front();
    idle_since_us_ = clock_us_;
    next_key_us_ = clock_us_ + std::uniform_int_distribution<std::uint64_t>(0, mix_.max_pause_us)(rng_);
    return {k};
}

WaitResult HeadlessPlayer::sleep_micro(std::uint32_t micros) {
    clock_us_ += micros;
    return {};
}

}  // namespace kel
