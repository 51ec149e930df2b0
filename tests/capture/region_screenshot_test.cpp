// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/region_screenshot.h"
#include "failures/failure.h"
#include "screen_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

namespace qm::capture::test {
namespace {

using std::chrono::milliseconds;

const bool kOnScreen = chooseScreenPlatform();

// Hands out the real screen, or fails where a test says so.
class FailingGrabber : public QtScreenGrabber
{
public:
    bool failScreen = false;
    bool failRect = false;
    QImage grabScreen() override { return failScreen ? QImage() : QtScreenGrabber::grabScreen(); }
    QImage grabRect(const QRect& r) override
    {
        return failRect ? QImage() : QtScreenGrabber::grabRect(r);
    }
};

class RegionScreenshot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kOnScreen || !haveScreen()) {
            GTEST_SKIP() << "needs an X server (DISPLAY)";
        }
        pattern = std::make_unique<PatternWindow>(grabber);
        pattern->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pattern.get()));
    }

    QImage savedPicture(const QString& path)
    {
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray("jpeg")) << path.toStdString();
        return reader.read();
    }

    // The saved file holds the screen pixels from `origin`, `size` of them.
    void expectScreenPixels(const QString& path, QPoint origin, QSize size)
    {
        const QImage saved = savedPicture(path);
        ASSERT_EQ(saved.size(), size) << path.toStdString();
        const Alignment found = alignAgainstPattern(saved, origin);
        EXPECT_EQ(found.best, origin) << "mean difference " << found.bestError << " there, "
                                      << found.expectedError << " at the expected place";
        EXPECT_LT(found.expectedError, 8.0);
    }

    QStringList filesWritten() const { return QDir(t.dir.path()).entryList(QDir::Files); }

    qm::test::TestWorkbench t;
    FailingGrabber grabber;
    std::unique_ptr<PatternWindow> pattern;
};

TEST_F(RegionScreenshot, SavesTheDraggedRectangleWithoutItsOutline)
{
    // Both directions of a drag save the same pixels: columns 41 to 99 and rows 51 to 199.
    const std::pair<QPoint, QPoint> drags[] = {{{100, 50}, {40, 200}}, {{40, 200}, {100, 50}}};
    for (const auto& [press, release] : drags) {
        SCOPED_TRACE(QStringLiteral("press %1,%2").arg(press.x()).arg(press.y()).toStdString());
        qm::test::TestWorkbench t2;
        QGuiApplication::clipboard()->setText(QStringLiteral("before the capture"));
        t2.desktop.saveAnswers << t2.path(QStringLiteral("shot"));
        runCapture(*t2.wb, grabber, [&](MyCapture& overlay) { drag(overlay, press, release); });

        const QString saved = t2.path(QStringLiteral("shot.jpg"));
        expectScreenPixels(saved, QPoint(41, 51), QSize(59, 149));
        ASSERT_EQ(t2.desktop.saveDialogs.size(), 1u);
        const SaveDialog& dialog = t2.desktop.saveDialogs.front();
        EXPECT_EQ(dialog.kind, DialogKind::Screenshot);
        EXPECT_EQ(dialog.title, QStringLiteral("保存截图"));
        EXPECT_EQ(dialog.filter, QStringLiteral("JPG files (*.jpg)"));
        EXPECT_TRUE(dialog.initialName.isEmpty());
        EXPECT_TRUE(dialog.defaultSuffix.isEmpty());
        EXPECT_EQ(t2.desktop.openedPaths, QStringList{saved});
        EXPECT_EQ(t2.desktop.pauses,
                  (std::vector<milliseconds>{milliseconds(200), milliseconds(100)}));
        EXPECT_EQ(t2.desktop.minimized, 1);
        EXPECT_EQ(t2.desktop.restored, 1);
        EXPECT_EQ(QDir(t2.dir.path()).entryList(QDir::Files), QStringList{"shot.jpg"});
        // The same pixels on the clipboard, without the JPEG's losses.
        const QImage copied = QGuiApplication::clipboard()->image();
        ASSERT_EQ(copied.size(), QSize(59, 149));
        const Alignment found = alignAgainstPattern(copied, QPoint(41, 51));
        EXPECT_EQ(found.best, QPoint(41, 51));
        EXPECT_LT(found.expectedError, 1.0);
    }
}

TEST_F(RegionScreenshot, EmptyRectangleKeepsTheOverlayOpenForANewDrag)
{
    t.desktop.saveAnswers << t.path(QStringLiteral("after-empty.JPG"));
    runCapture(*t.wb, grabber, [&](MyCapture& overlay) {
        drag(overlay, QPoint(300, 300), QPoint(300, 300));
        drag(overlay, QPoint(300, 300), QPoint(301, 400)); // one pixel wide: still nothing
        EXPECT_TRUE(overlay.isVisible());
        EXPECT_TRUE(t.desktop.saveDialogs.empty());
        EXPECT_TRUE(overlay.rectangles().isEmpty());
        drag(overlay, QPoint(200, 20), QPoint(217, 61));
    });
    // A name already ending in .JPG is kept as it is.
    expectScreenPixels(t.path(QStringLiteral("after-empty.JPG")), QPoint(201, 21), QSize(16, 40));
    EXPECT_EQ(t.desktop.saveDialogs.size(), 1u);
    EXPECT_EQ(t.desktop.restored, 1);
}

TEST_F(RegionScreenshot, LeavingWithoutSavingBringsTheWindowBack)
{
    const std::pair<const char*, std::function<void(MyCapture&)>> ways[] = {
        {"cancelled save dialog", [](MyCapture& o) { drag(o, QPoint(10, 10), QPoint(90, 90)); }},
        {"escape", [](MyCapture& o) { QTest::keyClick(&o, Qt::Key_Escape); }},
        {"escape while dragging",
         [](MyCapture& o) {
             QTest::mousePress(&o, Qt::LeftButton, {}, QPoint(10, 10));
             QTest::mouseMove(&o, QPoint(50, 50));
             QTest::keyClick(&o, Qt::Key_Escape);
         }},
        {"right click",
         [](MyCapture& o) {
             QTest::mouseClick(&o, Qt::RightButton, {}, {5, 5});
         }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        qm::test::TestWorkbench t2;
        runCapture(*t2.wb, grabber, leave);
        EXPECT_TRUE(QDir(t2.dir.path()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(t2.desktop.openedPaths.isEmpty());
        EXPECT_EQ(t2.desktop.minimized, 1);
        EXPECT_EQ(t2.desktop.restored, 1);
    }
}

TEST_F(RegionScreenshot, SecondCaptureDrawsAndDeletesItsOwnRubberBand)
{
    t.desktop.saveAnswers << t.path(QStringLiteral("first")) << t.path(QStringLiteral("second"));
    runCapture(*t.wb, grabber, [](MyCapture& o) { drag(o, QPoint(5, 5), QPoint(30, 30)); });
    ASSERT_TRUE(t.wb->capture.lastDraw.has_value());

    runCapture(*t.wb, grabber, [&](MyCapture& overlay) {
        // Motion without a press draws nothing.
        QTest::mouseMove(&overlay, QPoint(70, 70));
        EXPECT_TRUE(overlay.rectangles().isEmpty());
        QTest::mousePress(&overlay, Qt::LeftButton, {}, QPoint(120, 80));
        QTest::mouseMove(&overlay, QPoint(150, 90));
        QTest::mouseMove(&overlay, QPoint(100, 130));
        EXPECT_EQ(overlay.rectangles(), QList<QRect>{QRect(QPoint(100, 80), QPoint(120, 130))});
        QTest::mouseRelease(&overlay, Qt::LeftButton, {}, QPoint(100, 130));
        EXPECT_TRUE(overlay.rectangles().isEmpty());
    });
    expectScreenPixels(t.path(QStringLiteral("first.jpg")), QPoint(6, 6), QSize(24, 24));
    expectScreenPixels(t.path(QStringLiteral("second.jpg")), QPoint(101, 81), QSize(19, 49));
    EXPECT_EQ(t.desktop.restored, 2);
}

TEST_F(RegionScreenshot, InputDuringThePauseBeforeTheGrabIsHeldBack)
{
    t.desktop.saveAnswers << t.path(QStringLiteral("held"));
    t.desktop.onPause = [](milliseconds duration) {
        MyCapture* overlay = openOverlay();
        if (duration == milliseconds(100) && overlay != nullptr) {
            QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(300, 300));
            QTest::keyClick(overlay, Qt::Key_Escape);
        }
    };
    runCapture(*t.wb, grabber, [](MyCapture& o) { drag(o, QPoint(10, 10), QPoint(50, 50)); });
    expectScreenPixels(t.path(QStringLiteral("held.jpg")), QPoint(11, 11), QSize(39, 39));
}

TEST_F(RegionScreenshot, FailedSaveLeavesTheOverlayOpenAndSaysWhy)
{
    const QString unwritable = t.path(QStringLiteral("no-such-folder/shot"));
    t.desktop.saveAnswers << unwritable << t.path(QStringLiteral("retry"));
    runCapture(*t.wb, grabber, [&](MyCapture& overlay) {
        drag(overlay, QPoint(10, 10), QPoint(50, 50));
        EXPECT_TRUE(overlay.isVisible());
        ASSERT_FALSE(t.desktop.statuses.isEmpty());
        EXPECT_TRUE(t.desktop.statuses.last().contains(QStringLiteral("no-such-folder")))
            << t.desktop.statuses.last().toStdString();
        drag(overlay, QPoint(10, 10), QPoint(50, 50));
    });
    EXPECT_EQ(filesWritten(), QStringList{"retry.jpg"});
    EXPECT_EQ(t.desktop.openedPaths, QStringList{t.path(QStringLiteral("retry.jpg"))});
}

TEST_F(RegionScreenshot, FailedGrabOfTheRectangleEndsWithTheReason)
{
    t.desktop.saveAnswers << t.path(QStringLiteral("shot"));
    grabber.failRect = true;
    EXPECT_THROW(
        runCapture(*t.wb, grabber, [](MyCapture& o) { drag(o, QPoint(10, 10), QPoint(50, 50)); }),
        Failure);
    EXPECT_TRUE(t.desktop.saveDialogs.empty());
    EXPECT_TRUE(filesWritten().isEmpty());
    EXPECT_EQ(t.desktop.restored, 1);
}

TEST(RegionScreenshotWithoutScreen, FailedFreezeBringsTheWindowBackAndSaysWhy)
{
    qm::test::TestWorkbench t;
    FailingGrabber grabber;
    grabber.failScreen = true;
    try {
        regionScreenshot(*t.wb, grabber);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_FALSE(failure.reason().isEmpty());
    }
    EXPECT_EQ(t.desktop.minimized, 1);
    EXPECT_EQ(t.desktop.restored, 1);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<MyCapture*>(widget), nullptr);
    }
}

} // namespace
} // namespace qm::capture::test
