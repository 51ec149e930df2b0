#pragma once

#include <QByteArray>
#include <utility>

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

// One chunk: length, type, data, CRC.
QByteArray pngChunk(const char type[4], const QByteArray& data);

} // namespace qm::test
