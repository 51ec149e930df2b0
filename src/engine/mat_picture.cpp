// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/mat_picture.h"

#include "codec/picture_file.h"
#include "codec/png_codec.h"
#include "codec/purpose.h"
#include "engine/engine_faults.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "failures/shared_faults.h"
#include "files/file_io.h"

#include <QFileInfo>

namespace qm::engine {

namespace {

// Carries pictures between files and OpenCV matrices: a file's header is judged first, then its
// pixels are decoded and wrapped as a matrix, and a finished matrix is encoded to PNG bytes. Codec
// errors on the way become Failure, so callers need not know the codec's own error type.
Failure unreadable(const QString& path, const codec::CodecError& error)
{
    return Failure::picture(shownPath(path), error);
}

codec::Limits engineLimits()
{
    return codec::limitsFor(codec::Purpose::Engine);
}

// The file's bytes, refused from the header (so the refusal names this engine's own limit and
// costs no decoding).
QByteArray headerChecked(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        throw pictureMissing(path);
    }
    QByteArray bytes = readWholeFile(path);
    // This first look uses the Tool limits, so a picture they admit but the engine does not
    // reaches the check below and is refused with its width, height and the engine's limit.
    const codec::PictureInfo info = translated<codec::CodecError>(
        [&] { return codec::readInfo(bytes, codec::limitsFor(codec::Purpose::Tool)); },
        [&](const codec::CodecError& error) { return unreadable(path, error); });
    const codec::Limits limits = engineLimits();
    // Multiplied in 64 bits: 50000 by 50000 is 2,500,000,000, more than a 32-bit int holds.
    if (qint64(info.width) * info.height > limits.maxPixels) {
        throw overLocalLimit(path, info.width, info.height, limits.maxPixels);
    }
    return bytes;
}

} // namespace

void checkPicture(const QString& path)
{
    // The bytes are dropped, so readPicture later reads and judges the file afresh.
    headerChecked(path);
}

RgbPicture readPicture(const QString& path, bool keepLayout)
{
    const QByteArray bytes = headerChecked(path);
    RgbPicture result;
    result.pixels = translated<codec::CodecError>(
        [&] {
            codec::Picture picture = codec::decodeUpright(bytes, engineLimits());
            // Alpha is dropped, keeping the colour stored under it, as the other local tools do.
            return picture.layout() == codec::Layout::Rgb || keepLayout
                       ? std::move(picture)
                       : codec::converted(picture, codec::Layout::Rgb);
        },
        [&](const codec::CodecError& error) { return unreadable(path, error); });
    const int channels = codec::bytesPerPixel(result.pixels.layout());
    // Built only once the pixels sit in result, because the matrix borrows their memory and does
    // not own it: a cv::Mat copied out of result must not outlive pixels. The stride is passed
    // since rows may end in padding.
    result.rgb = cv::Mat(result.pixels.height(), result.pixels.width(), CV_8UC(channels),
                         result.pixels.bits(), size_t(result.pixels.stride()));
    return result;
}

QByteArray encodePng(const cv::Mat& picture, const QByteArray& icc)
{
    const bool grey = picture.channels() == 1;
    // Any count other than 1 or 4 is taken as RGB, so callers must pass 1, 3 or 4 channels.
    const codec::Layout layout = grey                      ? codec::Layout::Grey
                                 : picture.channels() == 4 ? codec::Layout::Rgba
                                                           : codec::Layout::Rgb;
    return translated<codec::CodecError>(
        [&] {
            // A grey picture cannot carry a colour profile.
            return codec::encodePng(codec::PixelRows{picture.ptr(), picture.cols, picture.rows,
                                                     qsizetype(picture.step), layout,
                                                     grey ? QByteArray() : icc},
                                    codec::PngEffort::Fast);
        },
        [](const codec::CodecError& error) {
            return Failure::encoding(QStringLiteral("结果"), QStringLiteral("PNG"), error);
        });
}

} // namespace qm::engine
