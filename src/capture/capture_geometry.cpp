// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capture_geometry.h"

#include <algorithm>
#include <cmath>

namespace qm::capture {

namespace {
// Products such as 10 * 1.1 land a hair above or below the whole number they stand for; without
// this slack ceil() would add a device column that lies outside the rectangle.
constexpr double kSlack = 1e-6;

int deviceStart(int logical, qreal ratio)
{
    return static_cast<int>(std::floor(logical * ratio + kSlack));
}

int deviceEnd(int logical, qreal ratio)
{
    return static_cast<int>(std::ceil(logical * ratio - kSlack));
}
} // namespace

QRect selectionBetween(QPoint press, QPoint release)
{
    const int left = std::min(press.x(), release.x());
    const int right = std::max(press.x(), release.x());
    const int top = std::min(press.y(), release.y());
    const int bottom = std::max(press.y(), release.y());
    if (right - left <= 1 || bottom - top <= 1) {
        return {};
    }
    return QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1));
}

QRect toDevicePixels(const QRect& logical, qreal ratio)
{
    if (logical.isEmpty()) {
        return {};
    }
    // The start is rounded down and the end (exclusive) up, each from its own edge rather than
    // from the width: every device pixel the logical rectangle touches is saved, and a rectangle
    // reaching the screen's edge at a fractional ratio still reaches the last device column.
    const int left = deviceStart(logical.left(), ratio);
    const int top = deviceStart(logical.top(), ratio);
    const int right = deviceEnd(logical.left() + logical.width(), ratio);
    const int bottom = deviceEnd(logical.top() + logical.height(), ratio);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace qm::capture
