// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/jobs.h"

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qm {

// Runs a batch of items in order on the calling thread or on a pool of worker threads, and gives
// one long job a progress display while its caller waits. On workers, counts pass under one mutex
// to the calling thread, which reports them and turns a refused report into a stop. Running items
// learn of it through the Progress flag, which a checkpoint turns into JobStopped.
void Progress::at(int percent)
{
    percent_.store(percent);
    if (stop_.load()) {
        throw JobStopped{};
    }
}

namespace {

// Since report comes before its item, it gets the number already finished: three items give 0, 1
// and 2, never 3. An exception other than JobStopped leaves at once, so no later item starts.
JobsEnd runInOrder(const JobPlan& plan, const std::function<void(int index)>& work,
                   const std::function<bool(int finished)>& report)
{
    JobsEnd end;
    for (int index = 0; index < plan.count; ++index) {
        if (!report(index)) {
            end.stopped = true;
            break;
        }
        try {
            work(index);
        } catch (const JobStopped&) {
            end.stopped = true;
            break;
        }
        ++end.finished;
    }
    if (end.stopped && plan.progress) {
        plan.progress->requestStop();
    }
    return end;
}

JobsEnd runOnWorkers(const JobPlan& plan, const std::function<void(int index)>& work,
                     const std::function<bool(int finished)>& report)
{
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;
    int left = 0; // items that returned, however they ended: what report counts
    JobsEnd end;
    bool halted = false; // no more items are handed out
    std::exception_ptr error;

    // Called with the mutex held.
    const auto stop = [&] {
        halted = true;
        end.stopped = true;
        if (plan.progress) {
            plan.progress->requestStop();
        }
    };

    auto worker = [&] {
        for (;;) {
            int index = 0;
            {
                std::lock_guard lock(mutex);
                if (halted || next >= plan.count) {
                    return;
                }
                index = next++;
            }
            bool completed = false;
            try {
                work(index);
                completed = true;
            } catch (const JobStopped&) {
                std::lock_guard lock(mutex);
                stop();
            } catch (...) {
                // Only the first error is kept. It halts the handing out without marking the run
                // as stopped, and items already running go on.
                std::lock_guard lock(mutex);
                if (!error) {
                    error = std::current_exception();
                }
                halted = true;
            }
            {
                std::lock_guard lock(mutex);
                // Counted for failed and stopped items too: otherwise left would never catch up
                // with next and the waiting thread would never finish.
                ++left;
                end.finished += completed ? 1 : 0;
            }
            changed.notify_all();
        }
    };

    // Never more threads than items: 8 cores and 3 items give 3 threads. An empty plan still gets
    // one, which returns at once.
    const int threads = std::clamp(QThread::idealThreadCount(), 1, std::max(plan.count, 1));
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back(worker);
    }

    int reported = 0;
    std::unique_lock lock(mutex);
    // Compared with next, not count, because a halt leaves items untaken: halted after 4 of 10
    // were handed out, the wait ends when those 4 have returned.
    const auto allDone = [&] { return left == next && (halted || next >= plan.count); };
    const auto woken = [&] { return left > reported || allDone(); };
    const auto tell = [&](int finished) {
        // The mutex is released while report runs, so workers can take and finish items meanwhile.
        lock.unlock();
        const bool goOn = report(finished);
        lock.lock();
        if (!goOn) {
            stop();
        }
    };
    for (;;) {
        bool ticked = false;
        if (plan.tick.count() > 0) {
            // wait_for gives false only when the tick passed with nothing new to report.
            ticked = !changed.wait_for(lock, plan.tick, woken);
        } else {
            changed.wait(lock, woken);
        }
        // Items that ended together are still reported one by one: with reported at 2 and left at
        // 4, report gets 3, then 4.
        while (reported < left) {
            tell(++reported);
        }
        if (allDone()) {
            break;
        }
        if (ticked) {
            tell(reported);
        }
    }
    lock.unlock();
    for (auto& thread : pool) {
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return end;
}

} // namespace

JobsEnd runJobs(const JobPlan& plan, const std::function<void(int index)>& work,
                const std::function<bool(int finished)>& report)
{
    return plan.onWorkers ? runOnWorkers(plan, work, report) : runInOrder(plan, work, report);
}

void runInParallel(int count, const std::function<void(int index)>& work,
                   const std::function<bool(int finished)>& progress)
{
    runJobs({count}, work, progress);
}

bool runWithProgress(RunSink& sink, const QString& title, Progress& progress,
                     const std::function<void()>& job, std::chrono::milliseconds showAfter)
{
    const auto started = std::chrono::steady_clock::now();
    std::optional<ProgressScope> scope;
    bool asked = false;
    const JobsEnd end = runJobs(
        {1, true, std::chrono::milliseconds(100), &progress}, [&](int) { job(); },
        [&](int finished) {
            // The job has already returned, so this last report must not turn into a stop.
            if (finished > 0) {
                return true;
            }
            if (asked) {
                return true; // waiting for the job to reach its next checkpoint
            }
            if (!scope) {
                // A quick job shows no dialog that would only flash.
                if (std::chrono::steady_clock::now() - started < showAfter) {
                    return true;
                }
                scope.emplace(sink, title, 100);
            }
            asked = !scope->step(progress.percent(), title);
            return !asked;
        });
    // The flag is checked as well, so a job that ran to its end after the stop was asked for still
    // counts as stopped.
    return !end.stopped && !progress.stopRequested();
}

} // namespace qm
