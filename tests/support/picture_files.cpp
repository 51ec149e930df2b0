#include "support/picture_files.h"

#include "support/pictures.h"
#include "support/png_bytes.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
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

QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = char(8); // bit depth
    header[9] = char(6); // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", {}) +
           pngChunk("IEND", {});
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
