// Signed decimal integers as the game reads them from its files and from
// the console's line.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace kel {

// A signed decimal integer that fits 32 bits, and nothing else: an optional
// + or -, then one digit or more. nullopt for anything else, out-of-range
// values included.
inline std::optional<std::int32_t> parse_signed_decimal(std::string_view word) {
    bool negative = false;
    std::size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    if (i == word.size()) return std::nullopt;
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    long long value = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return std::nullopt;
        value = value * 10 + (word[i] - '0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace kel
