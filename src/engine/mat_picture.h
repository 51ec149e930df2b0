#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <opencv2/core.hpp>

namespace qm::engine {

// The local engine refuses pictures above this, before decoding: 50 megapixels already need
// several hundred megabytes of working copies.
inline constexpr qint64 kMaxPixels = 50'000'000;

// The picture file as 8-bit RGB (Qt's channel order; the effects use the RGB forms of OpenCV's
// conversions), turned upright by its EXIF orientation. Failure in the user's words for a file
// that is missing, no picture, or too large.
cv::Mat readPicture(const QString& path);

// Shares no pixels with the QImage it came from / goes to.
cv::Mat toMat(const QImage& image);
QImage toImage(const cv::Mat& rgbOrGrey);

// PNG bytes of an 8-bit RGB or grey picture; a grey result stays a grey PNG.
QByteArray encodePng(const cv::Mat& rgbOrGrey);

} // namespace qm::engine
