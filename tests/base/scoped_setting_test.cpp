// The one form of the per-thread settings and of the observers' hooks:
// settings nest and each gives back the value before it; observers chain,
// those before called first, and each leaves the hook as it found it,
// whatever order they go in.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/observers.h"
#include "base/scoped_setting.h"

namespace kel {
namespace {

TEST(ScopedSetting, NestedSettingsGiveBackInTurn) {
    std::string setting = "player's folder";
    {
        ScopedSetting<std::string> outer(setting, "a");
        EXPECT_EQ(setting, "a");
        {
            ScopedSetting<std::string> inner(setting, "b");
            EXPECT_EQ(setting, "b");
        }
        EXPECT_EQ(setting, "a");
    }
    EXPECT_EQ(setting, "player's folder");
}

TEST(ChainedObserver, ObserversAreCalledInTheOrderTheyJoinedAndLeaveTheHookAsTheyFoundIt) {
    Hook<int> hook;
    std::string calls;
    {
        ChainedObserver<int> first(hook, [&](int n) { calls += "1:" + std::to_string(n) + " "; });
        {
            std::optional<ChainedObserver<int>> second;
            second.emplace(hook, [&](int n) { calls += "2:" + std::to_string(n) + " "; });
            hook(7);
            EXPECT_EQ(calls, "1:7 2:7 ");
            second.reset();
        }
        calls.clear();
        hook(8);
        EXPECT_EQ(calls, "1:8 ");
    }
    EXPECT_FALSE(hook);
}

}  // namespace
}  // namespace kel
