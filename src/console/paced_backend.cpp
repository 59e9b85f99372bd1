/*
 * Adds short sleeps up into one due time and really waits only when a frame's worth is owed or the
 * keyboard is consulted.
 */
#include "console/paced_backend.h"

#include <chrono>

namespace kel {

std::int64_t PacedBackend::now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

WaitResult PacedBackend::settle() {
    // Shown before the sleep, so the page is visible during the wait, not after it.
    if (const auto shown = show(); shown.closed()) return shown;
    return sleep_until(sleep_due_);
}

KeyPoll PacedBackend::key_waiting() {
    if (const auto slept = settle(); slept.closed()) return {false, slept.end_signal};
    return wait_for_key(0);
}

KeyResult PacedBackend::read_key() {
    if (const auto slept = settle(); slept.closed()) return {0, slept.end_signal};
    if (const auto key = wait_for_key(forever); key.closed()) return {0, key.end_signal};
    return {take_key()};
}

WaitResult PacedBackend::sleep_micro(std::uint32_t micros) {
    if (const auto seen = check(); seen.closed()) return seen;
    const std::int64_t now = now_ns();
    // A due time already past moves up to now, so time spent elsewhere doesn't shorten this sleep;
    // one still ahead stays, so two quick sleeps of 3000 owe up to 6 ms.
    if (sleep_due_ < now) sleep_due_ = now;
    sleep_due_ += static_cast<std::int64_t>(micros) * 1000;
    if (sleep_due_ - now >= frame_ns) return settle();
    return {};
}

WaitResult PacedBackend::bell() {
    if (const auto shown = show(); shown.closed()) return shown;
    ring();
    return {};
}

}  // namespace kel
