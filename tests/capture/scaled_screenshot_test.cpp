// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/region_screenshot.h"
#include "screen_fixture.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

namespace qm::capture::test {
namespace {

// The factor this process runs at; each factor needs a process of its own.
#ifndef QM_CAPTURE_SCALE
#define QM_CAPTURE_SCALE 2
#define QM_CAPTURE_SUITE ScaledScreenshotAt2
#endif
#define QM_STRING(x) #x
#define QM_TEXT(x) QM_STRING(x)
constexpr qreal kScale = QM_CAPTURE_SCALE;

// Before the application exists: every logical pixel of this run is kScale device pixels.
const bool kOnScreen = [] {
    qputenv("QT_SCALE_FACTOR", QM_TEXT(QM_CAPTURE_SCALE));
    return chooseScreenPlatform();
}();

// A press at (100, 50) and a release at (40, 200): logical columns 41 to 99 and rows 51 to 199.
struct Expected
{
    qreal scale;
    QPoint origin;
    QSize size;
};
constexpr Expected kRows[] = {
    {2.0, {82, 102}, {118, 298}}, // device columns 82 to 199, rows 102 to 399
    {1.5, {61, 76}, {89, 224}},   // 61.5 and 76.5 start inside device pixels 61 and 76
};

TEST(QM_CAPTURE_SUITE, SavesTheDevicePixelsUnderTheRectangleAtFullResolution)
{
    if (!kOnScreen || !haveScreen()) {
        GTEST_SKIP() << "needs an X server (DISPLAY)";
    }
    const auto row = std::find_if(std::begin(kRows), std::end(kRows),
                                  [](const Expected& r) { return r.scale == kScale; });
    ASSERT_NE(row, std::end(kRows)) << "no expectation for the factor " << kScale;
    QtScreenGrabber grabber;
    ASSERT_EQ(grabber.devicePixelRatio(), kScale);
    PatternWindow pattern(grabber);
    pattern.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pattern));

    qm::test::TestWorkbench t;
    t.desktop.saveAnswers << t.path(QStringLiteral("scaled"));
    runCapture(*t.wb, grabber, [](MyCapture& o) { drag(o, QPoint(100, 50), QPoint(40, 200)); });

    const QImage saved = QImageReader(t.path(QStringLiteral("scaled.jpg"))).read();
    ASSERT_EQ(saved.size(), row->size);
    const Alignment found = alignAgainstPattern(saved, row->origin);
    EXPECT_EQ(found.best, row->origin) << "mean difference " << found.bestError;
    EXPECT_LT(found.expectedError, 8.0);
}

} // namespace
} // namespace qm::capture::test
