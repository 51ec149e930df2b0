// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/png_bytes.h"

#include <QtEndian>

namespace qm::test {

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
    }
    return crc ^ 0xffffffffu;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

int bandsOf(quint8 colourType)
{
    switch (colourType) {
    case 0:
    case 3:
        return 1;
    case 4:
        return 2;
    case 2:
        return 3;
    default:
        return 4;
    }
}

} // namespace

QByteArray pngChunk(const char type[4], const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

QByteArray pngBytes(const PngLayout& layout)
{
    QByteArray header = bigEndian(quint32(layout.width)) + bigEndian(quint32(layout.height));
    header += char(8);
    header += char(layout.colourType);
    header += QByteArray(3, '\0'); // deflate, adaptive filtering, no interlace

    const int rowBytes = layout.width * bandsOf(layout.colourType);
    QByteArray raw;
    for (int y = 0; y < layout.height; ++y) {
        raw += char(0); // filter: none
        raw += layout.pixels.mid(y * rowBytes, rowBytes);
    }
    // qCompress puts a four-byte length before the zlib stream.
    const QByteArray data = qCompress(raw).mid(4);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += pngChunk("IHDR", header);
    if (!layout.palette.isEmpty()) {
        png += pngChunk("PLTE", layout.palette);
    }
    if (!layout.trns.isEmpty() && !layout.trnsAfterData) {
        png += pngChunk("tRNS", layout.trns);
    }
    png += pngChunk("IDAT", data);
    if (!layout.trns.isEmpty() && layout.trnsAfterData) {
        png += pngChunk("tRNS", layout.trns);
    }
    png += pngChunk("IEND", {});
    return png;
}

namespace {

// One row of samples packed at the bit depth, after its filter byte (none).
QByteArray packedRow(const SampledPng& png, const std::vector<int>& columns, int y)
{
    const int bands = bandsOf(quint8(png.colourType));
    QByteArray row(1, '\0');
    int bitsUsed = 0;
    quint8 partial = 0;
    for (const int x : columns) {
        for (int b = 0; b < bands; ++b) {
            const quint16 v = png.samples[size_t((y * png.width + x) * bands + b)];
            if (png.bitDepth == 16) {
                row += char(v >> 8);
                row += char(v & 0xff);
            } else if (png.bitDepth == 8) {
                row += char(v);
            } else {
                partial = quint8(partial | (v << (8 - png.bitDepth - bitsUsed)));
                bitsUsed += png.bitDepth;
                if (bitsUsed == 8) {
                    row += char(partial);
                    partial = 0;
                    bitsUsed = 0;
                }
            }
        }
    }
    if (bitsUsed > 0) {
        row += char(partial);
    }
    return row;
}

} // namespace

QByteArray pngOfSamples(const SampledPng& png)
{
    QByteArray header = bigEndian(quint32(png.width)) + bigEndian(quint32(png.height));
    header += char(png.bitDepth);
    header += char(png.colourType);
    header += QByteArray(2, '\0');
    header += char(png.interlaced ? 1 : 0);

    struct Pass
    {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes =
        png.interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                       : std::vector<Pass>{{0, 0, 1, 1}};
    QByteArray raw;
    for (const Pass& pass : passes) {
        std::vector<int> columns;
        for (int x = pass.x0; x < png.width; x += pass.dx) {
            columns.push_back(x);
        }
        if (columns.empty()) {
            continue; // an empty pass has no rows at all, not even filter bytes
        }
        for (int y = pass.y0; y < png.height; y += pass.dy) {
            raw += packedRow(png, columns, y);
        }
    }

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out += pngChunk("IHDR", header);
    if (!png.icc.isEmpty()) {
        out += pngChunk("iCCP", QByteArray("test", 5) + char(0) + qCompress(png.icc).mid(4));
    }
    if (!png.palette.isEmpty()) {
        out += pngChunk("PLTE", png.palette);
    }
    if (!png.trns.isEmpty()) {
        out += pngChunk("tRNS", png.trns);
    }
    // Two data chunks, so readers that stop at the first one are caught.
    const QByteArray data = qCompress(raw).mid(4);
    out += pngChunk("IDAT", data.left(data.size() / 2));
    out += pngChunk("IDAT", data.mid(data.size() / 2));
    out += pngChunk("IEND", {});
    return out;
}

} // namespace qm::test
