#include "tools/picture_io.h"

#include "workbench/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace qm::tools {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void limit(QImageReader& reader)
{
    reader.setAllocationLimit(kDecodeLimitMegabytes);
}

} // namespace

PictureHeader readHeader(const QString& path)
{
    QImageReader reader(path);
    limit(reader);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) {
        throw Failure(QStringLiteral("无法读取图片 %1：%2").arg(shown(path), reader.errorString()));
    }
    return {size, reader.imageFormat()};
}

QImage readPicture(const QString& path)
{
    QImageReader reader(path);
    limit(reader);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        throw Failure(QStringLiteral("无法读取图片 %1：%2").arg(shown(path), reader.errorString()));
    }
    return image;
}

QImage withoutAlpha(const QImage& image)
{
    if (!image.hasAlphaChannel()) {
        return image.format() == QImage::Format_Indexed8
                   ? image.convertToFormat(QImage::Format_RGB32)
                   : image;
    }
    // Qt's own conversions may pass through premultiplied pixels, which would turn every fully
    // transparent pixel black; setting the alpha byte keeps the stored colour exactly.
    QImage opaque = image.convertToFormat(QImage::Format_ARGB32);
    if (opaque.isNull()) {
        throw Failure(QStringLiteral("内存不足，无法转换图片"));
    }
    for (int y = 0; y < opaque.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x) {
            line[x] |= 0xff000000u;
        }
    }
    opaque.reinterpretAsFormat(QImage::Format_RGB32);
    return opaque;
}

void writePicture(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Failure(QStringLiteral("无法写入 %1：%2").arg(shown(path), file.errorString()));
    }
    QImageWriter writer(&file, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.write(image)) {
        file.cancelWriting();
        throw Failure(QStringLiteral("无法写入 %1：%2").arg(shown(path), writer.errorString()));
    }
    if (!file.commit()) {
        throw Failure(QStringLiteral("无法写入 %1：%2").arg(shown(path), file.errorString()));
    }
}

} // namespace qm::tools
