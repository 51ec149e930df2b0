// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>

class QScreen;

namespace qm::capture {

// The screen a capture freezes and covers. Pictures are in the screen's device pixels, with
// (0, 0) at its top-left corner; a null picture means the grab failed.
class ScreenGrabber
{
public:
    virtual ~ScreenGrabber() = default;
    // Where the screen lies on the desktop, in the toolkit's logical pixels.
    virtual QRect geometry() const = 0;
    virtual qreal devicePixelRatio() const = 0;
    virtual QImage grabScreen() = 0;
    virtual QImage grabRect(const QRect& devicePixels) = 0;
};

// Grabs a real screen through the toolkit (the main screen unless told otherwise).
class QtScreenGrabber : public ScreenGrabber
{
public:
    explicit QtScreenGrabber(QScreen* screen = nullptr);

    QRect geometry() const override;
    qreal devicePixelRatio() const override;
    QImage grabScreen() override;
    QImage grabRect(const QRect& devicePixels) override;

private:
    QPointer<QScreen> screen_;
};

} // namespace qm::capture
