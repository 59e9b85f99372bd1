// A setting of the game on this thread (a thread_local: the folder of its
// files, its generator, its edition, what stands between it and its files)
// given a value for a while: the value holds while the ScopedSetting lives,
// and the one before comes back when it goes, so settings nest. The
// guards of the settings (DataFolderInUse, RandomInUse, ...) are this.
#pragma once
#include <utility>

namespace kel {

template <class T>
class ScopedSetting {
public:
    ScopedSetting(T& setting, T value) : setting_(setting), previous_(std::exchange(setting, std::move(value))) {}
    ~ScopedSetting() { setting_ = std::move(previous_); }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    T& setting_;
    T previous_;
};

}  // namespace kel
