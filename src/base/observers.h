// The hooks through which tests, recordings and their playback observe the
// game on this thread (a phase run, a turn begun, a screen shown): each a
// thread_local Hook, empty when nobody observes. An observer joins a hook
// with a ChainedObserver, never by setting it: the observers set before it
// are called first and come back alone when it goes.
#pragma once
#include <functional>
#include <type_traits>
#include <utility>

namespace kel {

template <class... Args>
using Hook = std::function<void(Args...)>;

template <class... Args>
class ChainedObserver {
public:
    ChainedObserver(Hook<Args...>& hook, std::type_identity_t<Hook<Args...>> observer)
        : hook_(hook), previous_(std::move(hook)) {
        hook_ = [this, observer = std::move(observer)](Args... args) {
            if (previous_) previous_(args...);
            observer(args...);
        };
    }
    ~ChainedObserver() { hook_ = std::move(previous_); }
    ChainedObserver(const ChainedObserver&) = delete;
    ChainedObserver& operator=(const ChainedObserver&) = delete;

private:
    Hook<Args...>& hook_;
    Hook<Args...> previous_;
};

}  // namespace kel
