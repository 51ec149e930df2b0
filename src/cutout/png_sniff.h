// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <optional>

namespace qm::cutout {

// What a PNG file says about its pixels before anything is decoded: the header's colour type and
// whether a tRNS chunk ahead of the image data makes some pixels transparent.
struct PngHeader
{
    quint32 width = 0;
    quint32 height = 0;
    quint8 bitDepth = 0;
    quint8 colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    bool hasTrns = false;
    // Palette only: some entry of tRNS is below 255. A tRNS of all-opaque entries is legal and
    // makes nothing transparent.
    bool trnsMakesTransparent = false;
};

// nullopt when the bytes do not start with the PNG signature and a well-formed IHDR chunk.
// Takes any bytes (truncated, hostile) without reading past their end.
std::optional<PngHeader> sniffPng(QByteArrayView bytes);

// The picture carries an alpha mask: an alpha band, or a tRNS chunk that makes a palette entry
// or a key colour transparent.
bool hasTransparency(const PngHeader& header);

} // namespace qm::cutout
