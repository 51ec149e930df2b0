// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/progress.h"

#include "engine/local_engine.h"

#include <QCoreApplication>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace qm::engine {

void Progress::at(int percent)
{
    percent_.store(percent);
    if (stop_.load()) {
        throw Stopped{};
    }
}

void runWithProgress(Desktop& desktop, const QString& title, Progress& progress,
                     const std::function<void()>& job, std::chrono::milliseconds showAfter)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
    bool stopped = false;

    std::thread worker([&] {
        try {
            job();
        } catch (const Stopped&) {
            std::lock_guard lock(mutex);
            stopped = true;
        } catch (...) {
            std::lock_guard lock(mutex);
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_all();
    });

    std::unique_lock lock(mutex);
    if (!finished.wait_for(lock, showAfter, [&] { return done; })) {
        lock.unlock();
        {
            ProgressScope scope(desktop, title, 100);
            bool asked = false;
            for (;;) {
                lock.lock();
                const bool over =
                    finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; });
                lock.unlock();
                if (over) {
                    break;
                }
                if (asked) {
                    // Waiting for the worker to reach its next checkpoint: keep painting.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                } else if (!scope.step(progress.percent(), title)) {
                    progress.requestStop();
                    asked = true;
                }
            }
        }
        lock.lock();
    }
    lock.unlock();
    worker.join();
    if (stopped || progress.stopRequested()) {
        throw StoppedRun(title);
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace qm::engine
