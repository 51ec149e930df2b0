// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/picture.h"

#include <QImage>
#include <cstdlib>
#include <cstring>

namespace qm::codec {

CodecError::CodecError(Cause cause) : CodecError(cause, Figures{}) {}

CodecError::CodecError(Cause cause, Figures figures, QString detail)
    : std::runtime_error(QStringLiteral("picture refused (cause %1, %2 x %3, %4 bytes, limit %5)%6")
                             .arg(int(cause))
                             .arg(figures.width)
                             .arg(figures.height)
                             .arg(figures.bytes)
                             .arg(figures.limit)
                             .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail)
                             .toStdString()),
      cause_(cause), figures_(figures), detail_(std::move(detail))
{
}

void checkLimits(qint64 width, qint64 height, qint64 bytes, const Limits& limits)
{
    if (width <= 0 || height <= 0) {
        throw CodecError(CodecError::Cause::ZeroSides);
    }
    if (width > limits.maxSide || height > limits.maxSide) {
        throw CodecError(CodecError::Cause::SidesOverLimit, {width, height, 0, limits.maxSide});
    }
    if (width * height > limits.maxPixels) {
        throw CodecError(CodecError::Cause::PixelsOverLimit, {width, height, 0, limits.maxPixels});
    }
    if (bytes > limits.maxBytes) {
        throw CodecError(CodecError::Cause::MemoryOverLimit,
                         {width, height, bytes, limits.maxBytes});
    }
}

void Picture::Free::operator()(std::uint8_t* p) const
{
    std::free(p);
}

Picture::Picture(int width, int height, Layout layout)
    : width_(width), height_(height), layout_(layout),
      stride_(qsizetype(width) * bytesPerPixel(layout))
{
    const size_t size = size_t(stride_) * size_t(height);
    // Zeroed by calloc: fresh pages from the system cost nothing more, and a decoder that stops
    // early never leaves memory it did not write.
    pixels_.reset(static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
    capacity_ = size;
    if (!pixels_) {
        throw CodecError(CodecError::Cause::OutOfMemory, {width, height, qint64(size), 0});
    }
}

Picture Picture::recycle(Picture&& recycled, int width, int height, Layout layout)
{
    const size_t size = size_t(width) * size_t(bytesPerPixel(layout)) * size_t(height);
    if (!recycled.pixels_ || recycled.capacity_ < size) {
        return Picture(width, height, layout);
    }
    Picture picture;
    picture.pixels_ = std::move(recycled.pixels_);
    picture.capacity_ = recycled.capacity_;
    picture.width_ = width;
    picture.height_ = height;
    picture.layout_ = layout;
    picture.stride_ = qsizetype(width) * bytesPerPixel(layout);
    recycled = Picture();
    return picture;
}

std::uint8_t* Picture::release()
{
    width_ = height_ = 0;
    stride_ = 0;
    capacity_ = 0;
    return pixels_.release();
}

namespace {

// Grey the toolkit's way (the luminance of the colour in sRGB), as the workbench has always made
// it, so a colour picture stitched onto a grey canvas keeps the shade it had.
Picture greyOf(const Picture& picture)
{
    const QImage::Format format =
        picture.layout() == Layout::Rgb ? QImage::Format_RGB888 : QImage::Format_RGBX8888;
    const QImage view(picture.bits(), picture.width(), picture.height(), picture.stride(), format);
    // Through 32-bit pixels: Qt weighs the bands by their luminance from there, but takes plain
    // luma from packed RGB.
    const QImage grey =
        view.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) {
        throw CodecError(CodecError::Cause::OutOfMemory);
    }
    Picture out(picture.width(), picture.height(), Layout::Grey);
    out.icc = picture.icc;
    out.orientation = picture.orientation;
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(out.row(y), grey.constScanLine(y), size_t(picture.width()));
    }
    return out;
}

} // namespace

Picture converted(const Picture& picture, Layout layout)
{
    if (picture.layout() == layout) {
        Picture copy(picture.width(), picture.height(), layout);
        std::memcpy(copy.bits(), picture.bits(), size_t(picture.byteCount()));
        copy.icc = picture.icc;
        copy.orientation = picture.orientation;
        return copy;
    }
    if (layout == Layout::Grey) {
        return greyOf(picture);
    }
    Picture out(picture.width(), picture.height(), layout);
    out.icc = picture.icc;
    out.orientation = picture.orientation;
    const int from = bytesPerPixel(picture.layout());
    const int to = bytesPerPixel(layout);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* s = picture.row(y);
        std::uint8_t* d = out.row(y);
        for (int x = 0; x < picture.width(); ++x, s += from, d += to) {
            if (from == 1) {
                d[0] = d[1] = d[2] = s[0];
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
            if (to == 4) {
                d[3] = from == 4 ? s[3] : 255;
            }
        }
    }
    return out;
}

} // namespace qm::codec
