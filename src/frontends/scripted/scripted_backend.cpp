/*
 * Feeds a prepared script of keys to the game on a virtual clock. The typing calls append entries
 * and return the backend for chaining; deliver_due() moves entries that are due into the buffer,
 * from which read_key() takes one code at a time. Delays run from the last code read, and once the
 * end signal is set no more entries are delivered.
 */
#include "frontends/scripted/scripted_backend.h"

#include <algorithm>

#include "base/cp866.h"

namespace kel {

ScriptedBackend& ScriptedBackend::type(std::string_view keys, std::uint64_t delay_us) {
    for (char c : keys) script_.push_back({{static_cast<std::uint8_t>(c)}, delay_us});
    return *this;
}

ScriptedBackend& ScriptedBackend::type_ahead(std::string_view keys) {
    for (char c : keys) script_.push_back({{static_cast<std::uint8_t>(c)}, 0, true});
    return *this;
}

ScriptedBackend& ScriptedBackend::type_utf8(std::string_view text, std::uint64_t delay_us) {
    return type(utf8_to_cp866(text), delay_us);
}

ScriptedBackend& ScriptedBackend::extended(std::uint8_t scan, std::uint64_t delay_us) {
    // Both codes share one entry, so they reach the buffer together and no delay falls between
    // them.
    script_.push_back({{0, scan}, delay_us});
    return *this;
}

ScriptedBackend& ScriptedBackend::close(int end_signal, std::uint64_t delay_us) {
    // The end signal must not be 0, since 0 marks an entry as a key.
    script_.push_back({{}, delay_us, false, end_signal});
    return *this;
}

void ScriptedBackend::present(const TextPage&, const Cursor&) { ++presents_; }

bool ScriptedBackend::close_due() const {
    // The buffer must be empty first, so keys already delivered can still be read before the
    // player's side goes.
    return buffer_.empty() && !script_.empty() && script_.front().end_signal != 0 &&
           clock_us_ >= last_read_us_ + script_.front().delay_us;
}

void ScriptedBackend::deliver_due() {
    if (end_signal_ != 0) return;
    if (close_due()) {
        end_signal_ = script_.front().end_signal;
        script_.pop_front();
        return;
    }
    // One key at a time: the next one is typed only after this one is read,
    // unless it was typed ahead.
    if (!buffer_.empty() || script_.empty() || script_.front().end_signal != 0) return;
    if (clock_us_ < last_read_us_ + script_.front().delay_us) return;
    do {
        for (auto c : script_.front().codes) buffer_.push_back(c);
        script_.pop_front();
    } while (!script_.empty() && script_.front().with_previous);
}

KeyPoll ScriptedBackend::key_waiting() {
    deliver_due();
    if (end_signal_ != 0) return {false, end_signal_};
    if (buffer_.empty() && script_.empty() && clock_us_ > last_read_us_ + idle_limit_us)
        throw ScriptExhausted("the game kept waiting for keys after the script ran out");
    return {!buffer_.empty()};
}

KeyResult ScriptedBackend::read_key() {
    // This runs before delivery, so the callback sees keys_left() still counting the key about to
    // be taken.
    if (on_read_key) on_read_key();
    deliver_due();
    if (buffer_.empty() && end_signal_ == 0) {
        if (script_.empty()) throw ScriptExhausted("the game wants a key but the script is empty");
        // The player types the next key (or goes) while the game waits for it.
        clock_us_ = std::max(clock_us_, last_read_us_ + script_.front().delay_us);
        deliver_due();
    }
    if (end_signal_ != 0) return {0, end_signal_};
    auto k = buffer_.front();
    buffer_.pop_front();
    last_read_us_ = clock_us_;
    return {k};
}

WaitResult ScriptedBackend::sleep_micro(std::uint32_t micros) {
    clock_us_ += micros;
    // Only a closing is acted on during a wait; keys that fall due stay in the script until the
    // game polls or reads.
    if (close_due()) deliver_due();
    return {end_signal_};
}

}  // namespace kel
