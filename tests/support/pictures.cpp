// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pictures.h"

#include <QBuffer>

namespace qm::test {

QImage solidImage(int width, int height, QColor color, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

QImage gradientImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        }
    }
    return image.convertToFormat(format);
}

QByteArray encode(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

bool save(const QImage& image, const QString& path, const char* format)
{
    return image.save(path, format);
}

} // namespace qm::test
