// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace qm::codec {

// A picture or a file the codec will not take; the reason is plain Chinese for the user and names
// no file (the reader that knows the file adds its name once).
class CodecError : public std::runtime_error
{
public:
    explicit CodecError(const QString& reason);
    QString reason() const { return QString::fromUtf8(what()); }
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
