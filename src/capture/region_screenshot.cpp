// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/region_screenshot.h"

#include "capture/capture_faults.h"
#include "capture/my_capture.h"
#include "capture/screen_grabber.h"
#include "failures/failure.h"

#include <QEventLoop>
#include <QPointer>
#include <chrono>

namespace qm::capture {

namespace {
// Brings the main window back on every way out, a failure included.
class RestoreOnExit
{
public:
    explicit RestoreOnExit(Desktop& desktop) : desktop_(desktop) {}
    ~RestoreOnExit() { desktop_.restoreWorkbench(); }
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    Desktop& desktop_;
};
} // namespace

void regionScreenshot(Workbench& wb, ScreenGrabber& grabber)
{
    wb.desktop.minimizeWorkbench();
    const RestoreOnExit restore(wb.desktop);
    // Gives the window manager time to take the main window off the screen before the freeze.
    wb.desktop.pause(std::chrono::milliseconds(200));

    const QImage frozen = grabber.grabScreen();
    if (frozen.isNull()) {
        throw screenUnreadable();
    }

    CaptureOutcome outcome;
    QPointer<MyCapture> overlay = new MyCapture(wb, grabber, frozen, outcome);
    QEventLoop wait;
    QObject::connect(overlay, &QObject::destroyed, &wait, &QEventLoop::quit);
    overlay->open();
    if (overlay) {
        wait.exec();
    }
    // Only a program that is quitting leaves the wait with the overlay open; it must not outlive
    // the outcome it writes to.
    delete overlay;
    if (outcome.failure) {
        throw *outcome.failure;
    }
}

void regionScreenshot(Workbench& wb)
{
    QtScreenGrabber grabber;
    regionScreenshot(wb, grabber);
}

} // namespace qm::capture
