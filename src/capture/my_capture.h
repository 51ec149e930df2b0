// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"
#include "run/workbench.h"

#include <QImage>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

namespace qm::capture {

class ScreenGrabber;

// How a capture ended, kept by its starter: the overlay is gone by the time it is read.
struct CaptureOutcome
{
    QString savedPath;              // empty: nothing saved
    std::optional<Failure> failure; // why the capture could not go on
};

// The overlay over the main screen: it shows the frozen picture, draws the rubber band while the
// left button is held and, on release, saves the live screen's pixels inside the rectangle as a
// JPEG. It closes (and deletes itself) when a capture is saved, abandoned or fails.
class MyCapture : public QWidget
{
    Q_OBJECT
public:
    MyCapture(Workbench& wb, ScreenGrabber& grabber, const QImage& frozen, CaptureOutcome& outcome);
    ~MyCapture() override;

    // Covers the screen and takes the keyboard.
    void open();

    // Positions are in the overlay's own (logical) pixels.
    void onLeftButtonDown(QPoint at);
    void onLeftButtonMove(QPoint at);
    void onLeftButtonUp(QPoint at);

    // The rectangles on the overlay, each from one corner's pixel to the other's, inclusive.
    QList<QRect> rectangles() const { return items_.values(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Rectangle items by id, deleted by id: an id this overlay never drew deletes nothing.
    quint64 drawRectangle(QPoint from, QPoint to);
    void deleteItem(std::optional<quint64> id);
    void save(const QImage& picture);
    void fail(const Failure& failure);
    void setCrossCursor(bool on);

    Workbench& wb_;
    ScreenGrabber& grabber_;
    QImage frozen_;
    CaptureOutcome& outcome_;
    QPoint press_;
    bool sel_ = false;
    bool releasing_ = false;
    QMap<quint64, QRect> items_;
    quint64 nextId_;
    bool crossCursor_ = false;
};

// The name a screenshot is saved under: ".jpg" is added unless the name already ends in it.
QString withJpgEnding(const QString& chosen);

} // namespace qm::capture
