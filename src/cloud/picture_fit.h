// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/service_limits.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace qm::platform {

struct FittedPicture
{
    QByteArray bytes; // what goes to the service
    QString note;     // what was changed, for the status line; empty when sent as the file is
    QSize shown;      // the picture's sides as a person sees them
    QSize sent;       // the sides of what goes; shown, when the file goes unchanged
};

// A picture file checked against a service's limits, its sides as a person sees them. Within
// them, the file's own bytes go unchanged. Over them, a copy is made in memory through the
// codec, under its decoding limits: turned upright by its EXIF orientation, scaled down to the
// largest size within the limits (longest side, and area where
// the service limits the area) and encoded as JPEG quality 90, smaller again until it fits.
// The user's file is never touched. Failure, before anything is sent, when it is no picture or
// cannot be fitted (too small, too narrow, beyond the codec's limits).
FittedPicture fitPicture(const QByteArray& file, const ServiceLimits& limits);

// The picture as a person sees it (turned by its EXIF orientation), through the codec and under
// its decoding limits; Failure when it cannot be decoded.
QImage decodeUpright(const QByteArray& file);

// Base64 length of n bytes.
inline qint64 base64Size(qint64 n)
{
    return (n + 2) / 3 * 4;
}

} // namespace qm::platform
