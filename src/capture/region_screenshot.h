// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/workbench.h"

namespace qm::capture {

class ScreenGrabber;

// The region screenshot: the main window leaves, the screen is frozen under an overlay, and the
// rectangle the user drags is saved as a JPEG and opened. Returns once the overlay has closed,
// with the main window back; a screen that cannot be grabbed ends it with Failure.
void regionScreenshot(Workbench& wb, ScreenGrabber& grabber);
// The same on the main screen.
void regionScreenshot(Workbench& wb);

} // namespace qm::capture
