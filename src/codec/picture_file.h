// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"
#include "codec/purpose.h"

#include <QByteArrayView>
#include <QImage>

namespace qm::codec {

enum class FileFormat { Png, Jpeg, Other };

// By the file's first bytes, never by its name.
FileFormat formatOf(QByteArrayView bytes);

// Whether any of our readers knows what the bytes hold, asked without decoding and without
// throwing. Callers that meet files which are no picture as a matter of course (a folder tool)
// refuse them as values, which costs no exception's unwinding.
bool recognized(QByteArrayView bytes);

// Sides and layout from the header alone, before any pixel is decoded: PNG and JPEG through our
// own decoders (orientation not applied: the sides as stored), other formats through Qt's readers.
struct PictureInfo
{
    int width = 0;
    int height = 0;
    Layout layout = Layout::Rgb;
    int orientation = 1;
    FileFormat format = FileFormat::Other;
};
PictureInfo readInfo(QByteArrayView bytes, const Limits& limits);

// PNG and JPEG through our own decoders; other formats (BMP, GIF, WebP...) through Qt's readers,
// under the same limits (those of a purpose: limitsFor). CodecError with the reason in plain words,
// never naming the file. recycled, when given, may lend its memory (Picture::recycle).
Picture decodePicture(QByteArrayView bytes, const Limits& limits, Picture* recycled = nullptr);

// decodePicture, then turned upright as its EXIF orientation says: what the local tools and the
// preview work on. (Uploads to the platform send the file's bytes, as stored.)
Picture decodeUpright(QByteArrayView bytes, const Limits& limits, Picture* recycled = nullptr);

// A QImage sharing the picture's memory (the picture is left null): Grayscale8, RGB888 or
// RGBA8888 (not premultiplied).
QImage toQImage(Picture&& picture);
// An 8-bit copy of any QImage: grey stays grey, formats with alpha give RGBA (not premultiplied),
// the rest RGB. CodecError when memory runs out.
Picture fromQImage(const QImage& image);

} // namespace qm::codec
