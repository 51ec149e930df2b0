// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/comparison_view.h"

#include "codec/picture_file.h"
#include "files/file_io.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace qm::app {

namespace {

constexpr double kKeyStep = 0.05;

QRect centredIn(const QRect& box, QSize size)
{
    return QRect(box.left() + (box.width() - size.width()) / 2,
                 box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
}

void drawLabel(QPainter& p, const QString& text, const QRect& area, Qt::Alignment side)
{
    const QFontMetrics metrics = p.fontMetrics();
    const QSize size(metrics.horizontalAdvance(text) + 16, metrics.height() + 8);
    const QRect box =
        side & Qt::AlignLeft
            ? QRect(area.topLeft() + QPoint(8, 8), size)
            : QRect(QPoint(area.right() - 8 - size.width() + 1, area.top() + 8), size);
    p.fillRect(box, QColor(0, 0, 0, 150));
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

QSize fittedSize(QSize picture, QSize box)
{
    if (picture.isEmpty()) {
        return {};
    }
    if (picture.width() <= box.width() && picture.height() <= box.height()) {
        return picture;
    }
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Upright as its EXIF orientation says, as the preview and the tools show it; null when the
// file cannot be read as a picture.
QImage decodeUpright(const QString& path)
{
    try {
        return codec::toQImage(
            codec::decodeUpright(readWholeFile(path), codec::limitsFor(codec::Purpose::Preview)));
    } catch (const std::exception&) {
        return {};
    }
}

QImage scaledTo(const QImage& picture, QSize size)
{
    return picture.size() == size
               ? picture
               : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

ComparisonView::ComparisonView(QSize size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SplitHCursor);
    setAccessibleName(QStringLiteral("效果对比"));
    describe();
}

bool ComparisonView::compare(const QString& before, const QString& after)
{
    const QImage afterFull = decodeUpright(after);
    const QImage beforeFull = decodeUpright(before);
    if (afterFull.isNull() || beforeFull.isNull()) {
        return false;
    }
    // Shown in the box the result takes, the original scaled to the same box: an enlarged result
    // lines up with its original instead of dwarfing it.
    const QSize shown = fittedSize(afterFull.size(), size());
    const QImage afterImage = scaledTo(afterFull, shown);
    const QImage beforeImage = scaledTo(
        beforeFull, beforeFull.size().scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    after_ = afterImage;
    before_ = beforeImage;
    rect_ = centredIn(rect(), shown);
    divider_ = 0.5;
    showing_ = Showing::Split;
    describe();
    update();
    return true;
}

void ComparisonView::setDivider(double fraction)
{
    divider_ = std::clamp(fraction, 0.0, 1.0);
    showing_ = Showing::Split;
    describe();
    update();
}

void ComparisonView::flip()
{
    showing_ = showing_ == Showing::Before ? Showing::After : Showing::Before;
    describe();
    update();
}

void ComparisonView::describe()
{
    const int percent = int(std::lround(divider_ * 100));
    QString what;
    switch (showing_) {
    case Showing::Split:
        what = QStringLiteral("左边 %1% 是原图，右边是效果").arg(percent);
        break;
    case Showing::Before:
        what = QStringLiteral("整张原图");
        break;
    case Showing::After:
        what = QStringLiteral("整张效果");
        break;
    }
    setAccessibleDescription(
        what + QStringLiteral("。拖动或按左右方向键移动分隔线，空格键在原图和效果之间切换"));
    setToolTip(QStringLiteral("拖动分隔线对比原图和效果；空格键切换整张原图或效果"));
}

void ComparisonView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (after_.isNull()) {
        return;
    }
    const QRect beforeRect = centredIn(rect_, before_.size());
    const QRect afterRect = centredIn(rect_, after_.size());
    switch (showing_) {
    case Showing::Before:
        p.drawImage(beforeRect, before_);
        drawLabel(p, QStringLiteral("原图"), rect_, Qt::AlignLeft);
        return;
    case Showing::After:
        p.drawImage(afterRect, after_);
        drawLabel(p, QStringLiteral("效果"), rect_, Qt::AlignRight);
        return;
    case Showing::Split:
        break;
    }
    const int x = rect_.left() + int(std::lround(divider_ * rect_.width()));
    p.save();
    p.setClipRect(QRect(rect().left(), rect().top(), x - rect().left(), height()));
    p.drawImage(beforeRect, before_);
    p.restore();
    p.save();
    p.setClipRect(QRect(x, rect().top(), rect().right() - x + 1, height()));
    p.drawImage(afterRect, after_);
    p.restore();

    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(x, rect_.top(), x, rect_.bottom());
    const QPoint centre(x, rect_.center().y());
    p.setBrush(QColor(255, 255, 255, 230));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawEllipse(centre, 12, 12);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawLine(centre + QPoint(-6, 0), centre + QPoint(-2, -4));
    p.drawLine(centre + QPoint(-6, 0), centre + QPoint(-2, 4));
    p.drawLine(centre + QPoint(6, 0), centre + QPoint(2, -4));
    p.drawLine(centre + QPoint(6, 0), centre + QPoint(2, 4));
    drawLabel(p, QStringLiteral("原图"), rect_, Qt::AlignLeft);
    drawLabel(p, QStringLiteral("效果"), rect_, Qt::AlignRight);
}

void ComparisonView::dragTo(int x)
{
    if (rect_.width() > 0) {
        setDivider(double(x - rect_.left()) / rect_.width());
    }
}

void ComparisonView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        dragTo(event->position().toPoint().x());
    }
}

void ComparisonView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        dragTo(event->position().toPoint().x());
    }
}

void ComparisonView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        flip();
        return;
    case Qt::Key_Left:
        setDivider(divider_ - kKeyStep);
        return;
    case Qt::Key_Right:
        setDivider(divider_ + kKeyStep);
        return;
    case Qt::Key_Escape:
        setDivider(divider_);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace qm::app
