// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace qm::codec {

// A picture or a file the codec will not take. A value, not a sentence: what is wrong and the
// figures involved; the words for people are made where every failure is worded, and name the
// file once (the reader that knows the file adds it). what() is a technical line for a log.
class CodecError : public std::runtime_error
{
public:
    enum class Cause {
        ZeroSides,
        SidesOverLimit,     // width, height; limit: the longest side allowed
        PixelsOverLimit,    // width, height; limit: the most pixels allowed
        MemoryOverLimit,    // width, height; bytes: what decoding needs; limit: the most allowed
        JpegSidesOverLimit, // width, height: more than JPEG's 65535 a side
        OutOfMemory,        // width, height and bytes when known
        NotPng,
        PngHeaderDamaged,
        PngChecksum,
        PngTruncated,
        PngDataDamaged,
        PngUnknownCriticalChunk,
        PngChunksTooLarge,
        PngPalette,
        PngTransparency,
        PngDamaged,
        PngRowsExhausted,
        PngEncodeFailed,
        NotJpeg,
        JpegHeaderDamaged,
        JpegTruncated,
        JpegDamaged,
        JpegTooManyScans,
        JpegNoAlpha,
        JpegBandsMismatch,
        JpegEncodeFailed,
        UnknownFormat,   // no reader for what the file holds
        ReadFailed,      // the picture reader could not read its data
        Damaged,         // the picture reader found its data damaged
        WriteFailed,     // detail: the device's own words
        UnsupportedWrite // detail: the extension asked for
    };
    struct Figures
    {
        qint64 width = 0;
        qint64 height = 0;
        qint64 bytes = 0;
        qint64 limit = 0;
    };

    explicit CodecError(Cause cause);
    CodecError(Cause cause, Figures figures, QString detail = {});
    Cause cause() const { return cause_; }
    const Figures& figures() const { return figures_; }
    const QString& detail() const { return detail_; }

private:
    Cause cause_;
    Figures figures_;
    QString detail_;
};

enum class Layout : std::uint8_t {
    Grey, // 1 byte a pixel
    Rgb,  // R, G, B
    Rgba, // R, G, B, A, not premultiplied: the colour under a transparent pixel is kept
};

inline int bytesPerPixel(Layout layout)
{
    return layout == Layout::Grey ? 1 : layout == Layout::Rgb ? 3 : 4;
}

// What a decode may cost, checked from the header before any pixel buffer is allocated.
struct Limits
{
    qint64 maxSide = 65535;
    qint64 maxPixels = qint64(256) * 1024 * 1024;
    qint64 maxBytes = qint64(1024) * 1024 * 1024;
};

// Refuses a picture of these sides whose decode (pixels of this layout, plus any working memory
// the decoder needs beside them) would pass a limit, naming the limit.
void checkLimits(qint64 width, qint64 height, qint64 bytes, const Limits& limits);

// An 8-bit picture in rows of stride bytes, top row first.
class Picture
{
public:
    Picture() = default;
    // Zero-filled pixels; CodecError when memory runs out.
    Picture(int width, int height, Layout layout);
    // Pixels for width x height in the layout on the memory of recycled when it holds enough
    // (a decoder that writes every pixel then pays for no fresh pages); its old content stays.
    static Picture recycle(Picture&& recycled, int width, int height, Layout layout);

    bool isNull() const { return !pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Layout layout() const { return layout_; }
    qsizetype stride() const { return stride_; }
    qsizetype byteCount() const { return stride_ * height_; }
    std::uint8_t* row(int y) { return pixels_.get() + stride_ * y; }
    const std::uint8_t* row(int y) const { return pixels_.get() + stride_ * y; }
    std::uint8_t* bits() { return pixels_.get(); }
    const std::uint8_t* bits() const { return pixels_.get(); }

    // Gives the pixel memory away (to a QImage), leaving the picture null; free with std::free.
    std::uint8_t* release();

    // The picture's ICC profile as stored in its file, empty when it had none.
    QByteArray icc;
    // EXIF orientation 1 to 8 as the file says; 1 when it says nothing. Pixels stay as stored
    // until upright() is applied.
    int orientation = 1;

private:
    struct Free
    {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t, Free> pixels_;
    int width_ = 0;
    int height_ = 0;
    Layout layout_ = Layout::Rgb;
    qsizetype stride_ = 0;
    size_t capacity_ = 0;
};

// The same picture in another layout: grey becomes R = G = B, opaque alpha is added, alpha is
// dropped leaving the stored colours as they are (nothing is blended), and colour becomes grey
// by its luminance as Qt computes it.
Picture converted(const Picture& picture, Layout layout);

} // namespace qm::codec
