// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"

#include <QByteArray>
#include <QString>
#include <opencv2/core.hpp>

namespace qm::engine {

// A decoded picture as 8-bit RGB (Qt's channel order; the effects use the RGB forms of OpenCV's
// conversions), seen by OpenCV on the decoder's own memory. Moves keep the view valid.
struct RgbPicture
{
    codec::Picture pixels;
    cv::Mat rgb;
    // The file's ICC profile, for a colour result to carry on.
    QByteArray icc() const { return pixels.icc; }
};

// The picture file, turned upright by its EXIF orientation. PNG and JPEG through the project's
// codec, other formats through Qt's readers. Failure in the user's words for a file that is
// missing, no picture, or too large (refused from the header, before the pixels are decoded).
// keepLayout: a grey picture stays one channel and alpha is kept (RGBA) instead of dropped.
RgbPicture readPicture(const QString& path, bool keepLayout = false);
// readPicture's refusals from the file and its header alone, without decoding: quick enough to
// judge a picture before any question about it.
void checkPicture(const QString& path);

// PNG bytes of an 8-bit RGB, RGBA or grey picture; a grey result stays a grey PNG. A colour
// result carries icc, the profile of the picture it was made from.
QByteArray encodePng(const cv::Mat& rgbOrGrey, const QByteArray& icc = {});

} // namespace qm::engine
