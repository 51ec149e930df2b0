// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/stop_signal.h"

namespace qm {

void StopSignal::request()
{
    {
        // Under the lock, so a waiter between its look at the flag and its sleep cannot miss it.
        const std::lock_guard lock(mutex_);
        flag_.store(true);
    }
    stopped_.notify_all();
}

bool StopSignal::take()
{
    const std::lock_guard lock(mutex_);
    return flag_.exchange(false);
}

bool StopSignal::waitFor(std::chrono::milliseconds duration) const
{
    std::unique_lock lock(mutex_);
    return !stopped_.wait_for(lock, duration, [this] { return flag_.load(); });
}

} // namespace qm
