// The game's quantities are 32-bit longints: a sum, difference or product
// that leaves the range wraps around as the PC's arithmetic does, instead
// of overflowing. Quantity carries that arithmetic in its type, so that no
// plain int operator ever sees a quantity: it converts from any integer
// type all of whose values it can hold, but never back by itself; value()
// gives the number.
#pragma once
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>

namespace kel {

template <class T>
concept fits_int32 = std::integral<T> && !std::same_as<T, bool> &&
                     std::numeric_limits<T>::min() >= std::numeric_limits<std::int32_t>::min() &&
                     std::numeric_limits<T>::max() <= std::numeric_limits<std::int32_t>::max();

class Quantity {
public:
    constexpr Quantity() = default;
    template <fits_int32 T>
    constexpr Quantity(T v) : v_(static_cast<std::int32_t>(v)) {}

    constexpr std::int32_t value() const { return v_; }

    friend constexpr Quantity operator+(Quantity a, Quantity b) { return from_bits(bits(a) + bits(b)); }
    friend constexpr Quantity operator-(Quantity a, Quantity b) { return from_bits(bits(a) - bits(b)); }
    friend constexpr Quantity operator*(Quantity a, Quantity b) { return from_bits(bits(a) * bits(b)); }
    constexpr Quantity operator-() const { return from_bits(0u - bits(*this)); }

    // Both truncate towards zero. The one quotient outside the range,
    // INT32_MIN div -1, wraps back to INT32_MIN like every other result
    // (dividing the magnitudes and setting the sign gives the same), and
    // its remainder is 0: the food per head of a crowd of -1 can meet it.
    // The divisor must not be 0.
    friend constexpr Quantity operator/(Quantity a, Quantity b) { return b.v_ == -1 ? -a : Quantity(a.v_ / b.v_); }
    friend constexpr Quantity operator%(Quantity a, Quantity b) {
        return b.v_ == -1 ? Quantity(0) : Quantity(a.v_ % b.v_);
    }

    constexpr Quantity& operator+=(Quantity b) { return *this = *this + b; }
    constexpr Quantity& operator-=(Quantity b) { return *this = *this - b; }
    constexpr Quantity& operator*=(Quantity b) { return *this = *this * b; }
    constexpr Quantity& operator/=(Quantity b) { return *this = *this / b; }
    constexpr Quantity& operator++() { return *this += 1; }
    constexpr Quantity& operator--() { return *this -= 1; }

    friend constexpr bool operator==(Quantity, Quantity) = default;
    friend constexpr auto operator<=>(Quantity, Quantity) = default;

private:
    static constexpr std::uint32_t bits(Quantity q) { return static_cast<std::uint32_t>(q.v_); }
    static constexpr Quantity from_bits(std::uint32_t b) {
        Quantity q;
        q.v_ = static_cast<std::int32_t>(b);
        return q;
    }

    std::int32_t v_ = 0;
};

// The low 16 bits, for the places where the rules form a number on 16
// bits: read unsigned, or signed.
constexpr std::uint16_t low16(Quantity q) { return static_cast<std::uint16_t>(q.value()); }
constexpr std::int16_t low16_signed(Quantity q) { return static_cast<std::int16_t>(q.value()); }

// An attitude changed by a small step without wrapping: a loaded game may
// hold any number in it, and the clamp that follows the step brings the
// result into 0..100 as if the sum had been formed on a wider type.
constexpr std::int32_t add_saturating(std::int32_t a, std::int32_t b) {
    const std::int64_t s = std::int64_t{a} + b;
    if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(s);
}

}  // namespace kel
