// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/picture_file.h"
#include "failures/failure.h"
#include "support/picture_files.h"
#include "support/pictures.h"
#include "support/test_workbench.h"
#include "tools/geometry.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace qm::tools {
namespace {

using test::TestWorkbench;

// Checks quarter turns at two levels: first the bare pixel mapping of `quarterTurn` on pictures in
// memory, then the two handlers, which take the workbench's current picture, write a JPEG beside
// it and open the result. Order matters in the handler tests, since `choose` sets the picture the
// next turn works on, and the turned file must be chosen before it can be turned back. Failing
// input must throw and open nothing.
TEST(QuarterTurn, MovesEveryPixelExactly)
{
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        SCOPED_TRACE(int(format));
        // Unequal sides expose a missing swap of width and height, and a 7-pixel RGB888 row is 21
        // bytes that QImage pads to 24, so the row stride counts too.
        const QImage source = test::gradientImage(7, 3, format);
        const int w = source.width();
        const int h = source.height();
        const codec::Picture stored = codec::fromQImage(source);
        const QImage cw = codec::toQImage(quarterTurn(stored, Turn::Clockwise));
        const QImage ccw = codec::toQImage(quarterTurn(stored, Turn::CounterClockwise));
        ASSERT_EQ(cw.size(), QSize(h, w));
        ASSERT_EQ(ccw.size(), QSize(h, w));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // With w = 7 and h = 3, source pixel (0, 0) lands at (2, 0) clockwise and at (0,
                // 6) counter-clockwise.
                ASSERT_EQ(cw.pixel(h - 1 - y, x), source.pixel(x, y)) << x << ", " << y;
                ASSERT_EQ(ccw.pixel(y, w - 1 - x), source.pixel(x, y)) << x << ", " << y;
            }
        }
        // Both sides pass through `fromQImage` and `toQImage`, so a format change made by that
        // conversion cannot fail the comparison.
        EXPECT_EQ(codec::toQImage(quarterTurn(codec::fromQImage(cw), Turn::CounterClockwise)),
                  codec::toQImage(codec::fromQImage(source)));
    }
}

// Quadrants red | green over blue | yellow; the blue one may be transparent or a palette entry.
QImage quadrants(QImage::Format format)
{
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool right = x >= 32;
            const bool low = y >= 16;
            const QRgb alphaBlue =
                format == QImage::Format_ARGB32 ? qRgba(0, 0, 255, 0) : qRgb(0, 0, 255);
            image.setPixel(x, y,
                           !low ? (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0))
                                : (right ? qRgb(255, 255, 0) : alphaBlue));
        }
    }
    // `setPixel` expects a palette index on an Indexed8 image, so the colours are painted in
    // ARGB32 and converted last.
    return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

TEST(QuarterTurn, BothWaysAndBackThroughTheHandlers)
{
    const struct
    {
        const char* what;
        QImage::Format format;
    } cases[] = {
        {"rgb", QImage::Format_RGB32},
        {"alpha", QImage::Format_ARGB32},
        {"palette", QImage::Format_Indexed8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorkbench t;
        const QString source = t.path("cat.png");
        test::writePicture(source, quadrants(c.format), "png");
        t.choose(source);

        turnClockwise(*t.wb);
        const QString cwPath = source + QStringLiteral("顺时针90度后.jpg");
        ASSERT_EQ(t.desktop.openedPaths, QStringList{cwPath});
        const QImage cw = test::readBack(cwPath);
        ASSERT_EQ(cw.size(), QSize(32, 64));
        // Clockwise: the top-left corner goes to the top right.
        EXPECT_TRUE(test::colourNear(cw, 28, 3, Qt::red));
        // Source (60, 3) in a picture 32 high moves to (31 - 3, 60) = (28, 60).
        EXPECT_TRUE(test::colourNear(cw, 28, 60, Qt::green));
        EXPECT_TRUE(test::colourNear(cw, 3, 60, Qt::yellow));
        // In the alpha case these pixels were blue with alpha 0, so the stored colour must come
        // through unblended.
        EXPECT_TRUE(test::colourNear(cw, 3, 3, Qt::blue));

        t.choose(cwPath);
        turnCounterClockwise(*t.wb);
        const QString backPath = cwPath + QStringLiteral("逆时针90度后.jpg");
        ASSERT_EQ(t.desktop.openedPaths.last(), backPath);
        const QImage back = test::readBack(backPath);
        ASSERT_EQ(back.size(), QSize(64, 32));
        EXPECT_TRUE(test::colourNear(back, 3, 3, Qt::red));
        EXPECT_TRUE(test::colourNear(back, 60, 3, Qt::green));
        EXPECT_TRUE(test::colourNear(back, 3, 28, Qt::blue));
        EXPECT_TRUE(test::colourNear(back, 60, 28, Qt::yellow));
    }
}

TEST(QuarterTurn, FailuresOpenNothing)
{
    TestWorkbench t;
    EXPECT_THROW(turnClockwise(*t.wb), Failure); // no current picture
    t.choose(t.writeFile(QStringLiteral("bad.png"), "no picture"));
    EXPECT_THROW(turnCounterClockwise(*t.wb), Failure);
    // The suffix follows the full source name, extension included, so this is where a result would
    // have appeared.
    EXPECT_FALSE(QFileInfo::exists(t.path("bad.png逆时针90度后.jpg")));
    EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
}

} // namespace
} // namespace qm::tools
