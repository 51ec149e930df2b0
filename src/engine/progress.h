// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/desktop.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

namespace qm::engine {

// Thrown at a checkpoint once a stop was asked for; the run's result is dropped.
struct Stopped
{
};

// Shared between a worker and the thread that waits for it: how far the work is, and whether
// the person asked it to stop.
class Progress
{
public:
    // A checkpoint: records the percentage and throws Stopped when a stop was asked for.
    void at(int percent);
    // The percentage alone, for workers that cannot stop in the middle of a step.
    void record(int percent) { percent_.store(percent); }
    int percent() const { return percent_.load(); }
    void requestStop() { stop_.store(true); }
    bool stopRequested() const { return stop_.load(); }

private:
    std::atomic<int> percent_{0};
    std::atomic<bool> stop_{false};
};

// Runs job on a worker thread while this thread waits. A run that lasts longer than showAfter
// shows the desktop's progress with its stop button; the window keeps painting meanwhile. A stop
// throws Failure once the worker has left its current step, so its result is never used.
// Anything the job throws is rethrown here.
void runWithProgress(Desktop& desktop, const QString& title, Progress& progress,
                     const std::function<void()>& job,
                     std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));

} // namespace qm::engine
