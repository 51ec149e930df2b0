// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/jobs.h"
#include "support/scripted_desktop.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace qm;

TEST(JobRunner, AStopHandsOutNoFurtherItems)
{
    // The first round of items finishes at once; later items wait until the second progress
    // report, which comes after the stop of the first was recorded. So the number of items
    // handed out is fixed by the rule, not by timing.
    constexpr int kCount = 50;
    const int firstRound = std::max(QThread::idealThreadCount(), 2);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> started{0};
    int reports = 0;
    runInParallel(
        kCount,
        [&](int index) {
            ++started;
            if (index >= firstRound) {
                std::unique_lock lock(mutex);
                released.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
            }
        },
        [&](int) {
            if (++reports == 2) {
                std::lock_guard lock(mutex);
                release = true;
                released.notify_all();
            }
            return false;
        });
    EXPECT_LE(started.load(), firstRound + QThread::idealThreadCount());
}

// The batches sent to the platform run in order on the calling thread (its event loop carries the
// replies), with the progress asked before each item so that its label names that item.
TEST(JobRunner, InOrderRunsOnTheCallingThreadAndStopsBeforeTheItemAsked)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> ran;
    std::vector<int> reported;
    Progress progress;
    JobPlan plan;
    plan.count = 5;
    plan.onWorkers = false;
    plan.progress = &progress;
    const JobsEnd end = runJobs(
        plan,
        [&](int i) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            ran.push_back(i);
        },
        [&](int finished) {
            reported.push_back(finished);
            return finished < 3;
        });
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(end.finished, 3);
    EXPECT_TRUE(end.stopped);
    EXPECT_TRUE(progress.stopRequested()) << "a running item would not see the stop";
}

// How a run ends on the workers: a checkpoint that sees a stop is a stop, not a failure; any other
// exception comes back to the caller once every thread is done, and stops the handing out.
TEST(JobRunner, ACheckpointStopIsAStopAndAnErrorIsRethrownAfterTheWorkers)
{
    Progress progress;
    JobPlan plan;
    plan.count = 1;
    plan.progress = &progress;
    progress.requestStop();
    const JobsEnd stopped = runJobs(
        plan, [&](int) { progress.at(50); }, [](int) { return true; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.finished, 0);

    // The other items take a while, so that a run going on past the error would start them all.
    std::atomic<int> started{0};
    EXPECT_THROW(runInParallel(
                     200,
                     [&](int i) {
                         ++started;
                         if (i == 0) {
                             throw std::runtime_error("unreadable");
                         }
                         std::this_thread::sleep_for(std::chrono::milliseconds(2));
                     },
                     [](int) { return true; }),
                 std::runtime_error);
    EXPECT_LT(started.load(), 100) << "items were still handed out after the error";
}

// One long job: a quick one shows no progress that would only flash; a slow one shows it, and
// the stop button ends the job at its next checkpoint with its result marked unusable.
TEST(JobRunner, ALongJobShowsItsProgressAndItsStopLeavesAtTheNextCheckpoint)
{
    test::ScriptedDesktop desktop;
    Progress quick;
    EXPECT_TRUE(
        runWithProgress(desktop, QStringLiteral("本地图像去雾"), quick, [&] { quick.at(100); }));
    EXPECT_TRUE(desktop.progressLabels.isEmpty());

    desktop.stopProgressAt = 0;
    Progress slow;
    std::atomic<int> checkpoints{0};
    const bool used = runWithProgress(
        desktop, QStringLiteral("本地图像去雾"), slow,
        [&] {
            for (int percent = 0; percent <= 100; ++percent) {
                ++checkpoints;
                slow.at(percent);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        },
        std::chrono::milliseconds(0));
    EXPECT_FALSE(used);
    EXPECT_EQ(desktop.progressLabels.value(0), QStringLiteral("本地图像去雾"));
    EXPECT_LT(checkpoints.load(), 100) << "the job ran to its end after the stop";
}
