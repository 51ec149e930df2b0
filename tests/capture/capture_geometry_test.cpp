// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capture_geometry.h"
#include "capture/my_capture.h"

#include <QString>
#include <gtest/gtest.h>

namespace qm::capture {
namespace {

std::string describe(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

TEST(Selection, OrdersCornersAndDropsTheOutline)
{
    struct Row
    {
        QPoint press;
        QPoint release;
        QRect expected;
    };
    const Row rows[] = {
        {{100, 50}, {40, 200}, QRect(41, 51, 59, 149)},
        {{40, 200}, {100, 50}, QRect(41, 51, 59, 149)},
        {{40, 50}, {100, 200}, QRect(41, 51, 59, 149)},
        {{100, 200}, {40, 50}, QRect(41, 51, 59, 149)},
        {{0, 0}, {2, 2}, QRect(1, 1, 1, 1)}, // the smallest picture there is
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row.expected));
        EXPECT_EQ(describe(selectionBetween(row.press, row.release)), describe(row.expected));
    }
}

TEST(Selection, WithinOnePixelOfThePressIsEmpty)
{
    const QPoint press(100, 50);
    for (const QPoint release : {QPoint(100, 50), QPoint(101, 200), QPoint(99, 200),
                                 QPoint(300, 51), QPoint(300, 49), QPoint(101, 51)}) {
        SCOPED_TRACE(describe(QRect(release, QSize(0, 0))));
        EXPECT_TRUE(selectionBetween(press, release).isEmpty());
    }
}

TEST(DevicePixels, CoverEveryDevicePixelUnderTheLogicalRectangle)
{
    struct Row
    {
        qreal ratio;
        QRect logical;
        QRect device;
    };
    const Row rows[] = {
        {1.0, QRect(41, 51, 59, 149), QRect(41, 51, 59, 149)},
        {1.0, QRect(0, 0, 1, 1), QRect(0, 0, 1, 1)},
        {2.0, QRect(41, 51, 59, 149), QRect(82, 102, 118, 298)},
        {2.0, QRect(0, 0, 1, 1), QRect(0, 0, 2, 2)},
        // 41 * 1.25 = 51.25 starts inside device pixel 51; 100 * 1.25 = 125 ends on a boundary.
        {1.25, QRect(41, 51, 59, 149), QRect(51, 63, 74, 187)},
        // 1 * 1.25 to 2 * 1.25: device pixels 1 and 2 are both partly under logical pixel 1.
        {1.25, QRect(1, 1, 1, 1), QRect(1, 1, 2, 2)},
        {1.25, QRect(4, 4, 4, 4), QRect(5, 5, 5, 5)},
        // 41 * 1.5 = 61.5, 100 * 1.5 = 150, 51 * 1.5 = 76.5, 200 * 1.5 = 300.
        {1.5, QRect(41, 51, 59, 149), QRect(61, 76, 89, 224)},
        {1.5, QRect(3, 3, 3, 3), QRect(4, 4, 5, 5)},
        // A 1280-pixel screen at 1.5 is 853 logical pixels wide; its last logical column covers
        // device columns 1278 and 1279, and the end rounded up reaches the screen's edge.
        {1.5, QRect(852, 0, 1, 1), QRect(1278, 0, 2, 2)},
        // 10 * 1.1 is a hair above 11 in floating point and must not grow a column.
        {1.1, QRect(0, 0, 10, 10), QRect(0, 0, 11, 11)},
        {2.0, QRect(), QRect()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("ratio %1 logical ").arg(row.ratio).toStdString() +
                     describe(row.logical));
        EXPECT_EQ(describe(toDevicePixels(row.logical, row.ratio)), describe(row.device));
    }
}

TEST(DevicePixels, NeighbouringRectanglesLeaveNoDeviceColumnOut)
{
    // Two drags side by side together save every device column between them.
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        for (int split = 1; split < 17; ++split) {
            const QRect left = toDevicePixels(QRect(3, 0, split, 1), ratio);
            const QRect right = toDevicePixels(QRect(3 + split, 0, 17 - split, 1), ratio);
            const QRect whole = toDevicePixels(QRect(3, 0, 17, 1), ratio);
            EXPECT_LE(right.left(), left.right() + 1);
            EXPECT_EQ(left.left(), whole.left());
            EXPECT_EQ(right.right(), whole.right());
        }
    }
}

TEST(ScreenshotName, GetsJpgUnlessItEndsInJpgInAnyCase)
{
    const std::pair<QString, QString> rows[] = {
        {"/tmp/shot", "/tmp/shot.jpg"},
        {"/tmp/shot.jpg", "/tmp/shot.jpg"},
        {"/tmp/shot.JPG", "/tmp/shot.JPG"},
        {"/tmp/shot.Jpg", "/tmp/shot.Jpg"},
        {"/tmp/shot.png", "/tmp/shot.png.jpg"},
        {"/tmp/shot.jpeg", "/tmp/shot.jpeg.jpg"},
        {"/tmp/a.jpg.d/shot", "/tmp/a.jpg.d/shot.jpg"},
    };
    for (const auto& [chosen, saved] : rows) {
        EXPECT_EQ(withJpgEnding(chosen), saved) << chosen.toStdString();
    }
}

} // namespace
} // namespace qm::capture
