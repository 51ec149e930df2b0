// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/desktop.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

namespace qm {

// Thrown by a checkpoint once a stop was asked for; the runner takes it as the stop it is.
struct JobStopped
{
};

// Shared between the work and the thread that waits for it: how far the work is, and whether
// the person asked it to stop.
class Progress
{
public:
    // A checkpoint: records the percentage and throws JobStopped when a stop was asked for.
    void at(int percent);
    // The percentage alone, for work that cannot stop in the middle of a step.
    void record(int percent) { percent_.store(percent); }
    int percent() const { return percent_.load(); }
    void requestStop() { stop_.store(true); }
    bool stopRequested() const { return stop_.load(); }

private:
    std::atomic<int> percent_{0};
    std::atomic<bool> stop_{false};
};

// How the items of a run are handed out.
struct JobPlan
{
    int count = 0;
    // On worker threads, one a core; or in order on the calling thread, for work that needs that
    // thread (the network's replies arrive on it).
    bool onWorkers = true;
    // While items run on workers, report is also called this often, so that one long item can
    // show how far it is and keep the window painted (0: only when an item finishes).
    std::chrono::milliseconds tick{0};
    // Told to stop along with the runner, so that an item already running leaves at its next
    // checkpoint instead of finishing.
    Progress* progress = nullptr;
};

// How a run ended. Whatever a stopped run's items would have written is theirs to drop.
struct JobsEnd
{
    int finished = 0;     // items that ran to their end
    bool stopped = false; // a stop was asked for, by report or by a checkpoint
};

// The one job runner of the workbench: the folder tools, the local engine and the batches sent to
// the platform all run through it. work(i) runs for every i in [0, count), handed out in
// increasing order. The calling thread alone calls report(finished), so the sink is touched
// from its own thread: on workers after each finished item (and on every tick), in order before
// each item so that its label can name the item. report returning false is a stop: no item is
// handed out after it; those already running finish, or leave at their next checkpoint. The
// first exception an item throws stops the run too and is rethrown here once every thread is
// done.
JobsEnd runJobs(const JobPlan& plan, const std::function<void(int index)>& work,
                const std::function<bool(int finished)>& report);

// The folder tools' form: items on the machine's cores, progress after each finished item.
void runInParallel(int count, const std::function<void(int index)>& work,
                   const std::function<bool(int finished)>& progress);

// One long job on a worker thread while this thread waits. A job that lasts longer than showAfter
// shows the sink's progress, at the percentage the job records. False when the person
// stopped it: its result must not be used
// (the job has left its current step by then). Anything the job throws is rethrown here.
[[nodiscard]] bool
runWithProgress(RunSink& sink, const QString& title, Progress& progress,
                const std::function<void()>& job,
                std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));

} // namespace qm
