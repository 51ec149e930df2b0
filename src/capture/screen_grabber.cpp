// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/screen_grabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace qm::capture {

QtScreenGrabber::QtScreenGrabber(QScreen* screen)
    : screen_(screen != nullptr ? screen : QGuiApplication::primaryScreen())
{
}

QRect QtScreenGrabber::geometry() const
{
    return screen_ ? screen_->geometry() : QRect();
}

qreal QtScreenGrabber::devicePixelRatio() const
{
    return screen_ ? screen_->devicePixelRatio() : 1.0;
}

QImage QtScreenGrabber::grabScreen()
{
    if (!screen_) {
        return {};
    }
    QImage picture = screen_->grabWindow(0).toImage();
    picture.setDevicePixelRatio(1.0);
    return picture;
}

QImage QtScreenGrabber::grabRect(const QRect& devicePixels)
{
    // The toolkit's own rectangle grab takes logical positions and scales them by a factor that
    // differs between platforms; cutting the whole screen's device pixels is exact everywhere.
    const QImage whole = grabScreen();
    if (whole.isNull() || !whole.rect().contains(devicePixels)) {
        return {};
    }
    return whole.copy(devicePixels);
}

} // namespace qm::capture
