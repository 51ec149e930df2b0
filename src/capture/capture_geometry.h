// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

namespace qm::capture {

// The pixels a drag from press to release saves, in the overlay's pixels: the corners are
// ordered, and the rectangle runs from (left + 1, top + 1) to (right, bottom) exclusive, so the
// rubber band's own outline (drawn on left, top, right and bottom) is never part of the picture.
// Empty when the release lies within one pixel of the press in either direction.
QRect selectionBetween(QPoint press, QPoint release);

// A rectangle in the toolkit's logical pixels as the device pixels under it, at the screen's
// device pixel ratio.
QRect toDevicePixels(const QRect& logical, qreal ratio);

} // namespace qm::capture
