// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/parallel.h"

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::tools {

void runInParallel(int count, const std::function<void(int index)>& work,
                   const std::function<bool(int finished)>& progress)
{
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;
    int finished = 0;
    bool stopped = false;
    std::exception_ptr error;

    auto worker = [&] {
        for (;;) {
            int index = 0;
            {
                std::lock_guard lock(mutex);
                if (stopped || next >= count) {
                    return;
                }
                index = next++;
            }
            try {
                work(index);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error) {
                    error = std::current_exception();
                }
                stopped = true;
            }
            {
                std::lock_guard lock(mutex);
                ++finished;
            }
            changed.notify_all();
        }
    };

    const int threads = std::clamp(QThread::idealThreadCount(), 1, std::max(count, 1));
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back(worker);
    }

    int reported = 0;
    std::unique_lock lock(mutex);
    auto allDone = [&] { return finished == next && (stopped || next >= count); };
    for (;;) {
        changed.wait(lock, [&] { return finished > reported || allDone(); });
        while (reported < finished) {
            ++reported;
            lock.unlock();
            const bool goOn = progress(reported);
            lock.lock();
            if (!goOn) {
                stopped = true;
            }
        }
        if (allDone()) {
            break;
        }
    }
    lock.unlock();
    for (auto& thread : pool) {
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace qm::tools
