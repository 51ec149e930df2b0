// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <memory>

namespace qm::codec {

// What a PNG's header chunks say, before any pixel is decoded.
struct PngInfo
{
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    bool interlaced = false;
    bool hasTrns = false;
    Layout layout = Layout::Rgb; // what decodePng gives for it
};

// Every colour type and bit depth, interlaced or not. 16-bit samples become 8-bit ones rounded to
// the nearest (v / 257): the error is at most half a level instead of up to one. A tRNS key colour
// or palette entry becomes alpha and keeps its colour. Grey without transparency stays grey;
// gamma and colour chunks do not change values; an iCCP profile comes along in Picture::icc.
// CodecError with the reason in plain words.
PngInfo readPngInfo(QByteArrayView bytes, const Limits& limits = {});
Picture decodePng(QByteArrayView bytes, const Limits& limits = {});

// Rows of a PNG one at a time, in the layout decodePng would give, for a caller that streams
// them on (interlaced files are decoded whole first, as their rows only settle at the end).
class PngRowReader
{
public:
    PngRowReader(QByteArrayView bytes, const Limits& limits = {});
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    const PngInfo& info() const;
    const QByteArray& icc() const;
    // The next row, valid until the next call; CodecError when the data is damaged.
    const std::uint8_t* next();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How hard the encoder works on the size of the file.
enum class PngEffort {
    Default, // zlib's default level, every row filter tried
    Fast, // zlib's fastest level with one row filter: several times faster, files somewhat larger
};

// Rows of 8-bit pixels that someone else owns, top row first, stride bytes apart.
struct PixelRows
{
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    qsizetype stride = 0;
    Layout layout = Layout::Rgb;
    QByteArray icc;
};

// Lossless PNG of the picture (8-bit grey, RGB or RGBA), with its ICC profile when it has one.
QByteArray encodePng(const Picture& picture, PngEffort effort = PngEffort::Default);
// The same from pixels held elsewhere (an image library's buffer), without copying them first.
QByteArray encodePng(const PixelRows& rows, PngEffort effort = PngEffort::Default);

} // namespace qm::codec
