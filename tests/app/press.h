// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/main_window.h"

#include <QDeadlineTimer>
#include <QTest>

namespace qm::app {

// Answers the window's events, as its event loop would, until no run goes on or waits; false
// when that took longer than limit.
inline bool waitUntilIdle(MainWindow& window, int limitMs = 60000)
{
    QDeadlineTimer deadline(limitMs);
    while (window.isBusy() && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    QCoreApplication::processEvents();
    return !window.isBusy();
}

// A press of the button of that name, and the wait for its run (and any it queued) to end.
inline void pressAndWait(MainWindow& window, const QString& handler)
{
    window.run(handler);
    waitUntilIdle(window);
}

} // namespace qm::app
