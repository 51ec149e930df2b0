// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qm {

// A run's stop, asked for on the window's thread and seen on the run's. The flag is read without
// a lock wherever a run looks at it between steps (the transfer looks every tenth of a second);
// a run's fixed pause is a deadline that a stop ends at once, so it waits without looking.
class StopSignal
{
public:
    void request();
    // Whether a stop was asked for, and no longer asked for from now on.
    bool take();
    bool requested() const { return flag_.load(); }
    const std::atomic<bool>& flag() const { return flag_; }
    // Until the duration has passed or a stop is asked for; true when the whole time passed.
    bool waitFor(std::chrono::milliseconds duration) const;

private:
    std::atomic<bool> flag_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable stopped_;
};

} // namespace qm
