// The generator: the PC's seeded one, the draws a test lists, and which of
// them random_below asks on each thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "listed_draws.h"
#include "model/random.h"

namespace kel::test {
namespace {

TEST(SeededRandom, CountsByTheLowSixteenBits) {
    SeededRandom r(12345);
    for (int i = 0; i < 20000; ++i) {
        EXPECT_EQ(r.below(0), 0);
        EXPECT_EQ(r.below(1), 0);
        EXPECT_EQ(r.below(65536), 0);  // low 16 bits are 0
        EXPECT_EQ(r.below(65537), 0);
        auto a = r.below(70000);
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 4464);
        auto b = r.below(-5);
        EXPECT_GE(b, 0);
        EXPECT_LT(b, 65531);
    }
    // Every value of a small count comes up.
    bool seen[7] = {};
    for (int i = 0; i < 1000; ++i) seen[r.below(7)] = true;
    for (bool s : seen) EXPECT_TRUE(s);
}

TEST(SeededRandom, EveryDrawStepsTheSeedWhateverItsCount) {
    // The same seed gives the same numbers whatever the counts drawn before
    // them, also 0 and 1 (which give 0); 70 000 draws as 4 464, -5 as 65 531.
    SeededRandom a(777), b(777);
    for (const std::int32_t n : {0, 1, 2, 70000, -5, 99, 65536}) {
        a.below(n);
        b.below(3);
    }
    EXPECT_EQ(a.seed(), b.seed());
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.below(70000), b.below(4464));
        EXPECT_EQ(a.below(-5), b.below(65531));
    }
}

TEST(SeededRandom, IsThePcsLinearCongruentialGenerator) {
    // From seed 0 the seeds are 1, then 1 * 134775813 + 1; a draw is the
    // high half of the 64-bit product of the seed and the count.
    SeededRandom r(0);
    EXPECT_EQ(r.below(65535), 0);  // (1 * 65535) >> 32
    EXPECT_EQ(r.seed(), 1u);
    EXPECT_EQ(r.below(65535), 2056);  // (134775814 * 65535) >> 32
    EXPECT_EQ(r.seed(), 134775814u);
    r.reseed(0xFFFFFFFFu);
    EXPECT_EQ(r.below(2), 1);  // 0xFFFFFFFF * 134775813 + 1 wraps to 0xF7F77BFC: its top bit
    EXPECT_EQ(r.seed(), 0xF7F77BFCu);
}

TEST(SeededRandom, TheClockSeedHoldsTheTimeOfDayByteByByte) {
    const std::uint32_t s = clock_seed();
    EXPECT_LE(s >> 24, 23u);
    EXPECT_LE((s >> 16) & 0xFF, 59u);
    EXPECT_LE((s >> 8) & 0xFF, 60u);  // a leap second
    EXPECT_LE(s & 0xFF, 99u);
}

// The message of the mismatch thrown by the draw, or "" when none is.
std::string mismatch(ListedDraws& draws, std::int32_t n) {
    try {
        draws.below(n);
    } catch (const DrawMismatch& e) { return e.what(); }
    return "";
}

TEST(ListedDraws, GiveTheirDrawsInOrderCheckingEachCount) {
    ListedDraws draws{below(17, 1), below(9, 8), drawn(2), below(-1, 65534), below(0, 0)};
    EXPECT_EQ(draws.left(), 5u);
    EXPECT_EQ(draws.below(17), 1);
    EXPECT_EQ(draws.below(9), 8);
    EXPECT_EQ(draws.below(3), 2);          // any count the value is below
    EXPECT_EQ(draws.below(65535), 65534);  // the same count as -1
    EXPECT_EQ(draws.below(65536), 0);      // the same count as 0
    EXPECT_EQ(draws.made(), 5u);
    EXPECT_EQ(draws.left(), 0u);
}

TEST(ListedDraws, AMismatchNamesTheDrawTheCountAndTheValue) {
    struct Case {
        const char* name;
        std::vector<Listed> list;
        std::int32_t asked;
        std::string message;
    };
    const Case cases[] = {
        {"another count",
         {below(17, 1)},
         18,
         "draw 0 (counting from 0): random_below(18): the list expects random_below(17) giving 1"},
        {"a value not below the count",
         {drawn(5)},
         5,
         "draw 0 (counting from 0): random_below(5): the list gives 5, not below the count"},
        {"a count of 1 allows only 0",
         {drawn(1)},
         1,
         "draw 0 (counting from 0): random_below(1): the list gives 1, not below the count"},
        {"a negative value",
         {drawn(-1)},
         10,
         "draw 0 (counting from 0): random_below(10): the list gives -1, not below the count"},
        {"a list run dry", {}, 7, "draw 0 (counting from 0): random_below(7): the list has run dry (0 draws listed)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListedDraws draws(c.list);
        EXPECT_EQ(mismatch(draws, c.asked), c.message);
    }
    // The index counts the draws made before.
    ListedDraws two{below(2, 0)};
    two.below(2);
    EXPECT_EQ(mismatch(two, 3), "draw 1 (counting from 0): random_below(3): the list has run dry (1 draws listed)");
}

TEST(ListedDraws, GoOnAsTheTestSaysOnceUsedUp) {
    // As the PC's generator seeded with 42 would, from its first draw.
    ListedDraws seeded{below(5, 4)};
    seeded.then_seeded(42);
    SeededRandom same(42);
    EXPECT_EQ(seeded.below(5), 4);
    for (const std::int32_t n : {2, 100, 65535, 0, 7})
        for (int i = 0; i < 20; ++i) EXPECT_EQ(seeded.below(n), same.below(n));

    // Always the same value, checked against every count.
    ListedDraws zeros;
    zeros.then_always(0);
    for (const std::int32_t n : {0, 1, 2, 1000}) EXPECT_EQ(zeros.below(n), 0);
    ListedDraws threes;
    threes.then_always(3);
    EXPECT_EQ(threes.below(4), 3);
    EXPECT_EQ(mismatch(threes, 3),
              "draw 1 (counting from 0): random_below(3): the list goes on with 3, not below the count");

    // More listed draws after the first ones.
    ListedDraws more{below(2, 1)};
    more.then({below(3, 2)}).then(times(2, below(4, 3)));
    EXPECT_EQ(more.left(), 4u);
    EXPECT_EQ(more.below(2), 1);
    EXPECT_EQ(more.below(3), 2);
    EXPECT_EQ(more.below(4), 3);
    EXPECT_EQ(more.below(4), 3);
    EXPECT_NE(mismatch(more, 4), "");
}

TEST(RandomInUse, EachThreadDrawsFromItsOwnGenerator) {
    // Without a generator in use, a draw is an error, not a hidden default.
    std::string without;
    std::thread([&] {
        try {
            random_below(10);
        } catch (const std::logic_error& e) { without = e.what(); }
    }).join();
    EXPECT_EQ(without, "random_below: no generator in use on this thread");

    // Nested uses come back in turn.
    ListedDraws outer{below(10, 1), below(10, 3)};
    ListedDraws inner{below(10, 2)};
    {
        RandomInUse use_outer(outer);
        EXPECT_EQ(random_below(10), 1);
        {
            RandomInUse use_inner(inner);
            EXPECT_EQ(random_below(10), 2);
        }
        EXPECT_EQ(random_below(10), 3);
    }

    // Threads drawing at once each get their own generator's numbers.
    constexpr int threads = 4;
    std::vector<std::vector<std::int32_t>> got(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t, &got] {
            SeededRandom mine(1000u + static_cast<std::uint32_t>(t));
            RandomInUse use(mine);
            for (int i = 0; i < 5000; ++i) got[t].push_back(random_below(1000));
        });
    for (auto& th : pool) th.join();
    for (int t = 0; t < threads; ++t) {
        SeededRandom alone(1000u + static_cast<std::uint32_t>(t));
        std::vector<std::int32_t> want;
        for (int i = 0; i < 5000; ++i) want.push_back(alone.below(1000));
        EXPECT_EQ(got[t], want) << "thread " << t;
    }
}

}  // namespace
}  // namespace kel::test
