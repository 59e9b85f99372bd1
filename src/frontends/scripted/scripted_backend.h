// A backend for tests: keys come from a script and time is virtual. A key
// reaches the keyboard buffer only once the game has waited for it, as a
// person types: when the game blocks on a key read, or when the virtual
// clock (advanced by the waits) passes the key's typing delay. A script
// that runs dry ends the game with ScriptExhausted instead of hanging.
// A script can also close the terminal, as a player who shuts the window.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/keys.h"

namespace kel {

struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScriptedBackend : public Backend {
public:
    // Default time between two typed keys.
    static constexpr std::uint64_t default_delay_us = 100000;

    // Keys typed one after another: each arrives delay_us after the game
    // has read the key before it (the player reacts to the screen).
    ScriptedBackend& type(std::string_view keys, std::uint64_t delay_us = default_delay_us);
    // Keys typed ahead: they reach the buffer together with the key
    // scripted before them.
    ScriptedBackend& type_ahead(std::string_view keys);
    // A key typed in UTF-8 (a Cyrillic letter arrives as its code page 866 code).
    ScriptedBackend& type_utf8(std::string_view text, std::uint64_t delay_us = default_delay_us);
    // An extended key: 0 followed by the scan code, typed as one key.
    ScriptedBackend& extended(std::uint8_t scan, std::uint64_t delay_us = default_delay_us);
    ScriptedBackend& enter() { return type("\r"); }
    ScriptedBackend& esc() { return type("\x1b"); }
    ScriptedBackend& f1() { return extended(scan_f1); }
    // The player's side goes, delay_us after the key before was read: from
    // then on every wait reports it, ended by the signal given (SIGHUP for
    // a closed terminal).
    ScriptedBackend& close(int end_signal, std::uint64_t delay_us = default_delay_us);

    std::size_t keys_left() const { return script_.size() + buffer_.size(); }
    std::uint64_t clock_us() const { return clock_us_; }
    int presents() const { return presents_; }
    int bells() const { return bells_; }
    // The longest a game may wait with the script empty before it counts as hung.
    std::uint64_t idle_limit_us = 3600ull * 1000000ull;
    // Called each time the game reads a key, before the key is taken (tests
    // look at the screen the player sees at that moment).
    std::function<void()> on_read_key;

    void present(const TextPage& page, const Cursor& cursor) override;
    KeyPoll key_waiting() override;
    KeyResult read_key() override;
    WaitResult sleep_micro(std::uint32_t micros) override;
    bool clock_is_virtual() const override { return true; }
    WaitResult bell() override {
        ++bells_;
        return {};
    }

private:
    struct Entry {
        std::vector<std::uint8_t> codes;
        std::uint64_t delay_us;
        bool with_previous = false;
        int end_signal = 0;  // not a key: the player's side goes
    };
    void deliver_due();
    bool close_due() const;
    std::deque<Entry> script_;
    std::deque<std::uint8_t> buffer_;
    std::uint64_t clock_us_ = 0;
    std::uint64_t last_read_us_ = 0;
    int presents_ = 0;
    int bells_ = 0;
    int end_signal_ = 0;
};

}  // namespace kel
