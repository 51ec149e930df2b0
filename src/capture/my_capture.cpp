// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/my_capture.h"

#include "capture/capture_faults.h"
#include "capture/capture_geometry.h"
#include "capture/screen_grabber.h"
#include "codec/jpeg_codec.h"
#include "codec/picture_file.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "run/save_and_open.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QtMath>
#include <algorithm>
#include <chrono>

namespace qm::capture {

namespace {

QPoint pixelAt(const QMouseEvent* event)
{
    // A scaled display reports fractional positions; the pixel is the one the point lies in.
    const QPointF at = event->position();
    return {qFloor(at.x()), qFloor(at.y())};
}

QByteArray encodeJpeg(const QImage& picture)
{
    return translated<codec::CodecError>(
        [&] { return codec::encodeJpeg(codec::fromQImage(picture)); },
        [](const codec::CodecError& error) {
            return Failure::encoding(QStringLiteral("截图"), QStringLiteral("JPEG"), error);
        });
}

} // namespace

QString withJpgEnding(const QString& chosen)
{
    if (chosen.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) {
        return chosen;
    }
    return chosen + QStringLiteral(".jpg");
}

MyCapture::MyCapture(Workbench& wb, ScreenGrabber& grabber, const QImage& frozen,
                     CaptureOutcome& outcome)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), wb_(wb),
      grabber_(grabber), frozen_(frozen), outcome_(outcome),
      // Ids go on from the last one any overlay drew, so an id left by an earlier capture never
      // names an item of this one.
      nextId_(wb.capture.lastDraw.value_or(0) + 1)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The main window is only minimised: closing the overlay must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("框选截图"));
    setFocusPolicy(Qt::StrongFocus);
}

MyCapture::~MyCapture()
{
    setCrossCursor(false);
}

void MyCapture::setCrossCursor(bool on)
{
    // The workbench shows a busy cursor for as long as a handler runs, and an application-wide
    // cursor wins over a widget's own: the overlay stacks its cross on top while it is shown.
    if (on && !crossCursor_) {
        QApplication::setOverrideCursor(Qt::CrossCursor);
    } else if (!on && crossCursor_) {
        QApplication::restoreOverrideCursor();
    }
    crossCursor_ = on;
}

void MyCapture::showEvent(QShowEvent* event)
{
    setCrossCursor(true);
    QWidget::showEvent(event);
}

void MyCapture::hideEvent(QHideEvent* event)
{
    setCrossCursor(false);
    QWidget::hideEvent(event);
}

void MyCapture::open()
{
    setGeometry(grabber_.geometry());
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

quint64 MyCapture::drawRectangle(QPoint from, QPoint to)
{
    const quint64 id = nextId_++;
    items_.insert(id, QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                            QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y()))));
    update();
    return id;
}

void MyCapture::deleteItem(std::optional<quint64> id)
{
    if (id && items_.remove(*id) > 0) {
        update();
    }
}

void MyCapture::onLeftButtonDown(QPoint at)
{
    press_ = at;
    sel_ = true;
}

void MyCapture::onLeftButtonMove(QPoint at)
{
    if (!sel_) {
        return;
    }
    deleteItem(wb_.capture.lastDraw);
    wb_.capture.lastDraw = drawRectangle(press_, at);
}

void MyCapture::onLeftButtonUp(QPoint at)
{
    sel_ = false;
    deleteItem(wb_.capture.lastDraw);
    // The grab below reads the live screen, this overlay included.
    repaint();
    // The pause keeps dispatching events: input is held back until this release is done, and an
    // overlay closed from outside meanwhile is left alone.
    const QPointer<MyCapture> alive(this);
    releasing_ = true;
    wb_.desktop.pause(std::chrono::milliseconds(100));
    if (!alive) {
        return;
    }
    releasing_ = false;

    const QRect logical = selectionBetween(press_, at);
    if (logical.isEmpty()) {
        return;
    }
    const QRect device = toDevicePixels(logical, grabber_.devicePixelRatio())
                             .intersected(QRect(QPoint(0, 0), frozen_.size()));
    const QImage picture = grabber_.grabRect(device);
    if (picture.isNull()) {
        fail(screenRegionUnreadable(device.size()));
        return;
    }
    save(picture);
}

void MyCapture::save(const QImage& picture)
{
    // The dialog may open beneath a window kept on top; the picture is taken already.
    hide();
    SaveDialog dialog;
    dialog.kind = DialogKind::Screenshot;
    dialog.title = QStringLiteral("保存截图");
    dialog.filter = QStringLiteral("JPG files (*.jpg)");
    const QString chosen = wb_.desktop.saveFile(dialog);
    if (chosen.isEmpty()) {
        close();
        return;
    }
    const QString path = withJpgEnding(chosen);
    if (const std::optional<Failure> failure =
            caught<Failure>([&] { writeFileAtomically(path, encodeJpeg(picture)); })) {
        // Nothing was written; the user may drag again or leave with Escape.
        wb_.desktop.status(failure->reason());
        open();
        return;
    }
    outcome_.savedPath = path;
    // Saved and on the clipboard too, ready to paste into a chat or a document.
    QGuiApplication::clipboard()->setImage(picture);
    if (std::optional<Failure> failure = caught<Failure>([&] { openResult(wb_, path); })) {
        outcome_.failure = std::move(*failure);
    }
    close();
}

void MyCapture::fail(const Failure& failure)
{
    outcome_.failure = failure;
    close();
}

void MyCapture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // Drawn into the screen's logical size, the frozen device pixels land one to one on the
    // device pixels of a scaled display.
    painter.drawImage(QRect(QPoint(0, 0), grabber_.geometry().size()), frozen_);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    for (const QRect& item : std::as_const(items_)) {
        // A one-pixel outline of a rectangle covers one pixel more than its width; this puts
        // the outline on exactly the press and pointer columns and rows.
        painter.drawRect(item.adjusted(0, 0, -1, -1));
    }
}

void MyCapture::mousePressEvent(QMouseEvent* event)
{
    if (releasing_) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        onLeftButtonDown(pixelAt(event));
    } else if (event->button() == Qt::RightButton) {
        close();
    }
}

void MyCapture::mouseMoveEvent(QMouseEvent* event)
{
    if (releasing_) {
        return;
    }
    if (event->buttons() & Qt::LeftButton) {
        onLeftButtonMove(pixelAt(event));
    }
}

void MyCapture::mouseReleaseEvent(QMouseEvent* event)
{
    if (releasing_) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        onLeftButtonUp(pixelAt(event));
    }
}

void MyCapture::keyPressEvent(QKeyEvent* event)
{
    if (releasing_) {
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qm::capture
