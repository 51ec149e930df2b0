// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

namespace qm::cutout {

// Where the background lands under a foreground of the result's size: scaled to w3 x h3, then cut
// by the box (left, upper, right, lower), right and lower exclusive. The box may reach beyond the
// scaled background; the result is black there.
struct BackgroundFit
{
    double ratio = 0;
    qint64 scaledWidth = 0;
    qint64 scaledHeight = 0;
    qint64 left = 0;
    qint64 upper = 0;
    qint64 right = 0;
    qint64 lower = 0;
};

// A landscape or square background is scaled to the foreground's height, a portrait one to its
// width. Every quotient is a double and is truncated toward zero, so 9 / (9 / 7) gives 6, not 7:
// the side meant to match can come out one pixel short and leave a black line. Both sizes must
// be non-empty.
BackgroundFit fitBackground(QSize foreground, QSize background);

} // namespace qm::cutout
