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

} // namespace qm::test
