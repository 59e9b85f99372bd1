// The waits of a backend that lets real time pass. The game paces itself
// with many short waits (1.4 ms a snowflake, 3 ms a spinner tick). Waiting
// for each one on its own would wake the process hundreds of times a
// second and send every single flake to the screen. The short waits add
// up to a deadline instead, which is slept, with the page shown once, when
// it lies a frame ahead or when the game next looks at the keyboard: the
// game keeps its own pace, and the screen gets at most one new frame per
// slept wait (about 20 a second).
//
// A front end derives from it and gives the primitives: drawing the page
// it was last presented, a real sleep to a deadline, a wait for a key with
// a deadline, and a look at whether the player's side has gone.
#pragma once
#include <cstdint>
#include <limits>

#include "console/backend.h"

namespace kel {

class PacedBackend : public Backend {
public:
    // The longest the added-up waits are left unslept.
    static constexpr std::int64_t frame_ns = 50'000'000;
    // A deadline that never comes.
    static constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max();

    // The monotonic clock of the deadlines, in nanoseconds.
    static std::int64_t now_ns();

    KeyPoll key_waiting() final;
    KeyResult read_key() final;
    WaitResult sleep_micro(std::uint32_t micros) final;
    WaitResult bell() final;

protected:
    // Draws the page last presented, when it differs from what is shown.
    virtual WaitResult show() = 0;
    // Sleeps until the deadline (0 or a past one: not at all), seeing to
    // signals and the like meanwhile. Keys typed meanwhile stay for later.
    virtual WaitResult sleep_until(std::int64_t deadline_ns) = 0;
    // Waits until a key can be taken or the deadline passes (0: only a
    // look; forever: as long as it takes); waiting says which.
    virtual KeyPoll wait_for_key(std::int64_t deadline_ns) = 0;
    // The key that wait_for_key found.
    virtual std::uint8_t take_key() = 0;
    // A look, without waiting, whether the player's side has gone; made at
    // every wait of the game, however short.
    virtual WaitResult check() = 0;
    // Sounds the bell.
    virtual void ring() = 0;

private:
    // Shows the page and sleeps what the waits have added up to.
    WaitResult settle();

    std::int64_t sleep_due_ = 0;  // where the waits added up so far end
};

}  // namespace kel
