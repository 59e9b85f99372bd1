// The PC's keyboard buffer, which every front end keeps the player's keys
// in: it holds 15 keys (an extended key, 0 and its scan code, is one of
// them), and a key that comes while it is full is dropped, so a long paste
// or a burst of typing is cut short instead of being typed for minutes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

namespace kel {

class KeyboardBuffer {
public:
    static constexpr std::size_t capacity = 15;

    // A key that gives one code (never 0).
    void push(std::uint8_t code) {
        if (keys_ >= capacity) return;
        codes_.push_back(code);
        ++keys_;
    }
    // An extended key: 0, then its scan code.
    void push_extended(std::uint8_t scan) {
        if (keys_ >= capacity) return;
        codes_.push_back(0);
        codes_.push_back(scan);
        ++keys_;
    }
    // Keys as PC codes, a 0 and the code after it being one extended key.
    void push_codes(std::string_view codes) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const auto c = static_cast<std::uint8_t>(codes[i]);
            if (c == 0 && i + 1 < codes.size())
                push_extended(static_cast<std::uint8_t>(codes[++i]));
            else if (c != 0)
                push(c);
        }
    }

    bool empty() const { return codes_.empty(); }
    // The codes waiting (an extended key gives two).
    std::size_t codes() const { return codes_.size(); }

    // The next code. Plain keys are never 0, so a 0 taken is the first half
    // of an extended key: its place is free once the second half is taken.
    std::uint8_t take() {
        const std::uint8_t k = codes_.front();
        codes_.pop_front();
        if (k == 0 && !second_half_next_) {
            second_half_next_ = true;
        } else {
            second_half_next_ = false;
            --keys_;
        }
        return k;
    }

    void clear() {
        codes_.clear();
        keys_ = 0;
        second_half_next_ = false;
    }

private:
    std::deque<std::uint8_t> codes_;
    std::size_t keys_ = 0;           // keys in codes_
    bool second_half_next_ = false;  // the 0 of an extended key was taken
};

}  // namespace kel
