// A generator for tests: it gives the draws the test lists, in order, and
// checks each against the count the game asks for. A test states the path
// it wants through the game with it, e.g.
//     ListedDraws draws{below(17, 1), below(9, 0), below(3, 2)};
// for "the raid's guard draws 1 of 17, the band 0 of 9, the fee 2 of 3".
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/random.h"

namespace kel::test {

// A listed draw that does not fit what the game asked for, or a list that
// ran dry: the test's statement of the draws is wrong (or the game draws
// differently from what the test says).
struct DrawMismatch : std::logic_error {
    using std::logic_error::logic_error;
};

// One listed draw: the value random_below is to give, and the count the
// game must ask it for (none: any count the value is below). Counts are
// compared as the generator takes them, by their low 16 bits: a listed
// 65535 is the game's -1.
struct Listed {
    std::int32_t value;
    std::optional<std::int32_t> count;
};

// random_below(count) gives value.
inline Listed below(std::int32_t count, std::int32_t value) { return {value, count}; }
// The draw gives value, whatever its count.
inline Listed drawn(std::int32_t value) { return {value, std::nullopt}; }

// n copies of a draw (the battles, the snowfall: a long run of the same).
inline std::vector<Listed> times(int n, Listed draw) { return std::vector<Listed>(static_cast<std::size_t>(n), draw); }

class ListedDraws final : public Random {
public:
    ListedDraws() = default;
    ListedDraws(std::initializer_list<Listed> draws) : list_(draws) {}
    explicit ListedDraws(std::vector<Listed> draws) : list_(std::move(draws)) {}

    // More draws after those listed so far.
    ListedDraws& then(std::initializer_list<Listed> draws) {
        list_.insert(list_.end(), draws);
        return *this;
    }
    ListedDraws& then(const std::vector<Listed>& draws) {
        list_.insert(list_.end(), draws.begin(), draws.end());
        return *this;
    }
    // Once the list is used up, the draws go on as the PC's generator
    // seeded with `seed` would give them.
    ListedDraws& then_seeded(std::uint32_t seed) {
        tail_seeded_.emplace(seed);
        tail_value_.reset();
        return *this;
    }
    // Once the list is used up, every draw gives `value` (it must be below
    // every count asked).
    ListedDraws& then_always(std::int32_t value) {
        tail_value_ = value;
        tail_seeded_.reset();
        return *this;
    }

    std::int32_t below(std::int32_t n) override {
        const std::size_t index = made_++;
        // The game's count: the low 16 bits unsigned; 0 and 1 allow only 0.
        const std::uint32_t count = static_cast<std::uint16_t>(n);
        const std::uint32_t limit = count <= 1 ? 1 : count;
        if (index >= list_.size()) {
            if (tail_seeded_) return tail_seeded_->below(n);
            if (tail_value_) {
                if (*tail_value_ < 0 || static_cast<std::uint32_t>(*tail_value_) >= limit)
                    throw DrawMismatch(where(index, n) + ": the list goes on with " + std::to_string(*tail_value_) +
                                       ", not below the count");
                return *tail_value_;
            }
            throw DrawMismatch(where(index, n) + ": the list has run dry (" + std::to_string(list_.size()) +
                               " draws listed)");
        }
        const Listed& d = list_[index];
        if (d.count && static_cast<std::uint16_t>(*d.count) != count)
            throw DrawMismatch(where(index, n) + ": the list expects random_below(" + std::to_string(*d.count) +
                               ") giving " + std::to_string(d.value));
        if (d.value < 0 || static_cast<std::uint32_t>(d.value) >= limit)
            throw DrawMismatch(where(index, n) + ": the list gives " + std::to_string(d.value) +
                               ", not below the count");
        return d.value;
    }

    // Draws made so far, and listed draws not made yet.
    std::size_t made() const { return made_; }
    std::size_t left() const { return made_ < list_.size() ? list_.size() - made_ : 0; }

private:
    static std::string where(std::size_t index, std::int32_t n) {
        return "draw " + std::to_string(index) + " (counting from 0): random_below(" + std::to_string(n) + ")";
    }

    std::vector<Listed> list_;
    std::size_t made_ = 0;
    std::optional<SeededRandom> tail_seeded_;
    std::optional<std::int32_t> tail_value_;
};

}  // namespace kel::test
