// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen_fixture.h"

#include "capture/region_screenshot.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace qm::capture::test {

bool chooseScreenPlatform()
{
    // X needs a server to talk to; Windows always has its desktop.
    const QByteArray screen = QM_SCREEN_PLATFORM;
    if (screen == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return false;
    }
    qputenv("QT_QPA_PLATFORM", screen);
    return true;
}

bool haveScreen()
{
    return QGuiApplication::platformName() == QStringLiteral(QM_SCREEN_PLATFORM);
}

QRgb patternAt(int x, int y)
{
    // Grey, because JPEG keeps brightness at full resolution but halves colour: a picture cut
    // one pixel off shows up at every block edge.
    const int level = (x / 8 * 97 + y / 8 * 59) % 256;
    return qRgb(level, level, level);
}

QImage screenPattern(QSize devicePixels)
{
    QImage image(devicePixels, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = patternAt(x, y);
        }
    }
    return image;
}

PatternWindow::PatternWindow(const ScreenGrabber& screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    const qreal ratio = screen.devicePixelRatio();
    const QSize logical = screen.geometry().size();
    pattern_ =
        screenPattern(QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(screen.geometry());
}

void PatternWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(rect(), pattern_);
}

Alignment alignAgainstPattern(const QImage& saved, QPoint expectedOrigin)
{
    const QImage picture = saved.convertToFormat(QImage::Format_RGB32);
    Alignment result;
    result.bestError = 1e9;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint origin = expectedOrigin + QPoint(dx, dy);
            double sum = 0;
            for (int y = 0; y < picture.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                for (int x = 0; x < picture.width(); ++x) {
                    const QRgb want = patternAt(origin.x() + x, origin.y() + y);
                    sum += std::abs(qRed(line[x]) - qRed(want)) +
                           std::abs(qGreen(line[x]) - qGreen(want)) +
                           std::abs(qBlue(line[x]) - qBlue(want));
                }
            }
            const double error = sum / (3.0 * picture.width() * picture.height());
            if (dx == 0 && dy == 0) {
                result.expectedError = error;
            }
            if (error < result.bestError) {
                result.bestError = error;
                result.best = origin;
            }
        }
    }
    return result;
}

MyCapture* openOverlay()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* overlay = qobject_cast<MyCapture*>(widget); overlay && overlay->isVisible()) {
            return overlay;
        }
    }
    return nullptr;
}

void runCapture(Workbench& wb, ScreenGrabber& grabber, const std::function<void(MyCapture&)>& act)
{
    QTimer::singleShot(0, [&act] {
        QPointer<MyCapture> overlay = openOverlay();
        if (!overlay) {
            ADD_FAILURE() << "no overlay on the screen";
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(overlay));
        EXPECT_TRUE(overlay->hasFocus());
        EXPECT_EQ(overlay->geometry(), QGuiApplication::primaryScreen()->geometry());
        EXPECT_TRUE(overlay->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        act(*overlay);
    });
    // Nothing else ends a capture that the test left open; the test must not hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (MyCapture* overlay = openOverlay()) {
            ADD_FAILURE() << "the overlay was still open";
            overlay->close();
        }
    });
    watchdog.start(10000);
    regionScreenshot(wb, grabber);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cross cursor outlived the overlay";
}

void drag(MyCapture& overlay, QPoint press, QPoint release)
{
    QTest::mousePress(&overlay, Qt::LeftButton, {}, press);
    QTest::mouseMove(&overlay, (press + release) / 2);
    QTest::mouseMove(&overlay, release);
    QTest::mouseRelease(&overlay, Qt::LeftButton, {}, release);
}

} // namespace qm::capture::test
