// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/png_sniff.h"

namespace qm::cutout {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureSize = 8;
constexpr quint32 kMaxChunkLength = 0x7fffffffu; // the format's own limit

quint32 bigEndian32(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<quint32>(quint8(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

bool bitDepthFits(quint8 colourType, quint8 depth)
{
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

} // namespace

std::optional<PngHeader> sniffPng(QByteArrayView bytes)
{
    // Signature, then IHDR: length (4), type (4), 13 bytes of data, CRC (4).
    constexpr qsizetype kIhdrEnd = kSignatureSize + 8 + 13 + 4;
    if (bytes.size() < kIhdrEnd ||
        bytes.first(kSignatureSize) != QByteArrayView(kSignature, kSignatureSize)) {
        return std::nullopt;
    }
    if (bigEndian32(bytes, 8) != 13 || bytes.sliced(12, 4) != QByteArrayView("IHDR")) {
        return std::nullopt;
    }
    PngHeader header;
    header.width = bigEndian32(bytes, 16);
    header.height = bigEndian32(bytes, 20);
    header.bitDepth = quint8(bytes[24]);
    header.colourType = quint8(bytes[25]);
    if (header.width == 0 || header.height == 0 ||
        !bitDepthFits(header.colourType, header.bitDepth)) {
        return std::nullopt;
    }

    // tRNS counts only ahead of the image data; a broken chunk list ends the walk, and the
    // decoder will judge the rest.
    qint64 at = kIhdrEnd;
    while (at + 8 <= bytes.size()) {
        const quint32 length = bigEndian32(bytes, at);
        if (length > kMaxChunkLength) {
            break;
        }
        const QByteArrayView type = bytes.sliced(at + 4, 4);
        if (type == QByteArrayView("IDAT") || type == QByteArrayView("IEND")) {
            break;
        }
        if (type == QByteArrayView("tRNS")) {
            header.hasTrns = true;
            const qint64 available = std::min<qint64>(length, bytes.size() - (at + 8));
            for (qint64 i = 0; i < available; ++i) {
                header.trnsMakesTransparent =
                    header.trnsMakesTransparent || quint8(bytes[at + 8 + i]) != 255;
            }
            break;
        }
        at += 12 + qint64(length);
    }
    return header;
}

bool hasTransparency(const PngHeader& header)
{
    switch (header.colourType) {
    case 4:
    case 6:
        return true;
    case 3:
        return header.hasTrns && header.trnsMakesTransparent;
    default:
        // Grey and RGB mark one key colour transparent through tRNS.
        return header.hasTrns;
    }
}

} // namespace qm::cutout
