// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qm::codec {

// What a JPEG's header says, before any pixel is decoded.
struct JpegInfo
{
    int width = 0;
    int height = 0;
    Layout layout = Layout::Rgb; // grey files stay grey; colour, CMYK and YCCK become RGB
    int orientation = 1;
    bool cmyk = false;
};

// Baseline, progressive and arithmetic-coded JPEG, grey, YCbCr, RGB, CMYK and YCCK (Adobe CMYK
// is stored inverted and read so). The pixels are as stored; Picture::orientation says how to
// turn them upright. A file cut off before its end marker is refused, as the decoder would fill
// the missing part with grey. CodecError with the reason in plain words.
JpegInfo readJpegInfo(QByteArrayView bytes, const Limits& limits = {});
// recycled, when given, lends its memory (Picture::recycle) and is left null.
Picture decodeJpeg(QByteArrayView bytes, const Limits& limits = {}, Picture* recycled = nullptr);

// The quality the image libraries default to when nothing is named.
inline constexpr int kDefaultJpegQuality = 75;

// JPEG of the picture at this quality, 4:2:0 chroma (grey stays grey); an RGBA picture gives its
// stored colours, alpha dropped, nothing blended. The picture's ICC profile goes along (APP2).
QByteArray encodeJpeg(const Picture& picture, int quality = kDefaultJpegQuality);

} // namespace qm::codec
