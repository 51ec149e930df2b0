#include "capture/region_screenshot.h"
#include "screen_fixture.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace qm::capture::test {
namespace {

// Before the application exists: every logical pixel of this run is two device pixels.
const bool kOnXcb = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return chooseXcbWhenThereIsADisplay();
}();

TEST(ScaledScreenshot, SavesTheDevicePixelsUnderTheRectangleAtFullResolution)
{
    if (!kOnXcb || !haveXServer()) {
        GTEST_SKIP() << "needs an X server (DISPLAY)";
    }
    QtScreenGrabber grabber;
    ASSERT_EQ(grabber.devicePixelRatio(), 2.0);
    PatternWindow pattern(grabber);
    pattern.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pattern));

    qm::test::TestWorkbench t;
    t.desktop.saveAnswers << t.path(QStringLiteral("scaled"));
    runCapture(*t.wb, grabber, [](MyCapture& o) { drag(o, QPoint(100, 50), QPoint(40, 200)); });

    // Logical columns 41 to 99 and rows 51 to 199 are device columns 82 to 199, rows 102 to 399.
    const QImage saved = QImageReader(t.path(QStringLiteral("scaled.jpg"))).read();
    ASSERT_EQ(saved.size(), QSize(118, 298));
    const Alignment found = alignAgainstPattern(saved, QPoint(82, 102));
    EXPECT_EQ(found.best, QPoint(82, 102)) << "mean difference " << found.bestError;
    EXPECT_LT(found.expectedError, 8.0);
}

} // namespace
} // namespace qm::capture::test
