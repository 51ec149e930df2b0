// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <utility>
#include <vector>

namespace qm::test {

// A PNG written byte by byte, so a test controls what the file says: its colour type, its
// palette and tRNS chunk, and where that chunk sits. Bit depth 8; pixels row by row, each pixel
// as many bytes as its colour type has bands (one index for a palette).
struct PngLayout
{
    PngLayout(int width, int height, quint8 colourType, QByteArray pixels, QByteArray palette = {},
              QByteArray trns = {}, bool trnsAfterData = false)
        : width(width), height(height), colourType(colourType), pixels(std::move(pixels)),
          palette(std::move(palette)), trns(std::move(trns)), trnsAfterData(trnsAfterData)
    {
    }

    int width;
    int height;
    quint8 colourType;
    QByteArray pixels;
    QByteArray palette; // PLTE data, three bytes per entry
    QByteArray trns;    // tRNS data; empty: no chunk
    bool trnsAfterData; // tRNS after IDAT, where it no longer counts
};

QByteArray pngBytes(const PngLayout& layout);

// A PNG of any colour type and bit depth (1, 2, 4, 8 or 16), interlaced (Adam7) or not, from its
// samples: one value per band per pixel, row by row, each below 2^bitDepth (palette indices for
// colour type 3). Chunks as given (PLTE and tRNS data; an iCCP profile uncompressed here).
struct SampledPng
{
    int width = 0;
    int height = 0;
    int colourType = 0;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<quint16> samples;
    QByteArray palette;
    QByteArray trns;
    QByteArray icc;
};
QByteArray pngOfSamples(const SampledPng& png);

// One chunk: length, type, data, CRC.
QByteArray pngChunk(const char type[4], const QByteArray& data);

} // namespace qm::test
