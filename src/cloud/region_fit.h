// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <optional>

// Carrying a rectangle measured on a photo to the smaller copy the platform gets, and the
// platform's answer back into the photo at its own size.
namespace qm::cloud {

// The rectangle from left, top, right and bottom edges (right and bottom outside it) cut to the
// picture; nothing when no pixel of it lies inside.
std::optional<QRect> insidePicture(qint64 left, qint64 top, qint64 right, qint64 bottom,
                                   QSize picture);

// The rectangle on a picture of `from` sides carried to a copy of `to` sides: grown outwards to
// whole pixels, so that nothing of it is lost, and kept inside the copy.
QRect carriedTo(const QRect& rect, QSize from, QSize to);

// The original with the rectangle (in its pixels) taken from the returned picture, which shows
// all of the original at another size. Around the rectangle a margin of a few of the returned
// picture's pixels fades from the returned picture into the original, so no seam shows; every
// pixel beyond that margin stays the original's own.
QImage placedBack(const QImage& original, const QImage& returned, const QRect& rect);

} // namespace qm::cloud
