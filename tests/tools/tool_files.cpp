#include "tools/tool_files.h"

#include "support/pictures.h"

#include <QFile>
#include <QImageReader>
#include <cstdlib>

namespace qm::test {

void writePicture(const QString& path, const QImage& image, const char* format)
{
    QFile file(path);
    const QByteArray bytes = encode(image, format, 95);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        << path.toStdString();
}

QImage readBack(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": "
                                 << reader.errorString().toStdString();
    return image;
}

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void appendBigEndian(QByteArray& bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.append(char((value >> shift) & 0xff));
    }
}

void appendChunk(QByteArray& png, const QByteArray& typeAndData)
{
    appendBigEndian(png, quint32(typeAndData.size() - 4));
    png += typeAndData;
    appendBigEndian(png, crc32(typeAndData));
}

} // namespace

QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray header("IHDR");
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.append(char(8)); // bit depth
    header.append(char(6)); // RGBA
    header.append(3, char(0));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, header);
    appendChunk(png, QByteArray("IDAT"));
    appendChunk(png, QByteArray("IEND"));
    return png;
}

::testing::AssertionResult colourNear(const QImage& image, int x, int y, QColor expected,
                                      int tolerance)
{
    if (!image.valid(x, y)) {
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") outside " << image.width() << " x " << image.height();
    }
    const QColor got = image.pixelColor(x, y);
    if (std::abs(got.red() - expected.red()) <= tolerance &&
        std::abs(got.green() - expected.green()) <= tolerance &&
        std::abs(got.blue() - expected.blue()) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << got.name().toStdString() << ", expected "
           << expected.name().toStdString();
}

} // namespace qm::test
