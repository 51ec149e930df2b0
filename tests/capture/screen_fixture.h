// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/my_capture.h"
#include "capture/screen_grabber.h"
#include "support/test_workbench.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>

// Readable points and sizes in failure messages.
inline void PrintTo(const QPoint& p, std::ostream* out)
{
    *out << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* out)
{
    *out << s.width() << "x" << s.height();
}

namespace qm::capture::test {

// Set before the application exists: the tests want a real screen (an X server, or the Windows
// desktop), and fall back to the offscreen platform (and skip) where there is none.
bool chooseScreenPlatform();
bool haveScreen();

// The screen's device pixels in flat 8-pixel blocks whose shade comes from the block's place, so
// neighbouring blocks differ strongly and a saved picture shows where it was cut.
QRgb patternAt(int x, int y);
QImage screenPattern(QSize devicePixels);

// A frameless window of our own covering the main screen with the pattern, device pixel for
// device pixel.
class PatternWindow : public QWidget
{
public:
    explicit PatternWindow(const ScreenGrabber& screen);
    const QImage& pattern() const { return pattern_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage pattern_;
};

// How a saved picture lines up with the pattern: the mean difference per channel when its first
// pixel is laid on each screen pixel near the expected one, and the best of those places.
struct Alignment
{
    QPoint best;
    double bestError = 0;
    double expectedError = 0;
};
Alignment alignAgainstPattern(const QImage& saved, QPoint expectedOrigin);

// The capture overlay on the screen, if one is shown.
MyCapture* openOverlay();

// Runs vabojietu on the screen; `act` is called with the overlay once it is on the screen, from
// inside the capture's wait. An overlay still open after a few seconds is closed and reported.
void runCapture(Workbench& wb, ScreenGrabber& grabber, const std::function<void(MyCapture&)>& act);

// A left-button drag through the overlay's events, with a few motions on the way.
void drag(MyCapture& overlay, QPoint press, QPoint release);

} // namespace qm::capture::test
