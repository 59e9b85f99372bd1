#include <gtest/gtest.h>

#include "base/cp866.h"

namespace kel::test {
namespace {

// What a front end gives the game for a typed character: code page 866's
// byte, except for Ё and ё, which the fields (codes up to 239) would lose.
TEST(TypedCharacters, YoComesAsYeAndEveryOtherCodeStays) {
    const struct {
        char32_t typed;
        int byte;
    } cases[] = {
        {U'Ё', 0x85},  {U'ё', 0xA5},  // as Е and е
        {U'Е', 0x85},  {U'е', 0xA5}, {U'А', 0x80}, {U'я', 0xEF}, {U'a', 'a'},
        {U'\r', '\r'}, {U'∙', 0xF9}, {U'№', 0xFC}, {U'■', 0xFE},  // 240-255, still refused by the fields
        {U'€', -1},    {U'ą', -1},                                // not in code page 866
    };
    for (const auto& c : cases) EXPECT_EQ(cp866_of_typed(c.typed), c.byte) << static_cast<long>(c.typed);
    // Only the two letters change: every other character of the code page
    // arrives as its own byte.
    for (int b = 128; b < 256; ++b) {
        if (b == 0xF0 || b == 0xF1) continue;
        EXPECT_EQ(cp866_of_typed(cp866_high_table[b - 128]), b) << b;
    }
}

}  // namespace
}  // namespace kel::test
