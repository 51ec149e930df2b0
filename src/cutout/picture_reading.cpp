#include "cutout/picture_reading.h"

#include "cutout/png_sniff.h"
#include "workbench/failure.h"
#include "workbench/file_io.h"
#include "workbench/jpeg_end.h"

#include <QBuffer>
#include <QImageReader>

namespace qm::cutout {

namespace {

bool formatCarriesAlpha(QImage::Format format)
{
    return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
}

bool colourTableDecides(QImage::Format format)
{
    return format == QImage::Format_Invalid || format == QImage::Format_Indexed8 ||
           format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

} // namespace

ForegroundKind foregroundKind(const QByteArray& fileBytes)
{
    if (const auto png = sniffPng(fileBytes)) {
        return hasTransparency(*png) ? ForegroundKind::Transparent : ForegroundKind::Opaque;
    }
    QBuffer buffer;
    buffer.setData(fileBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMegabytes);
    if (!reader.canRead()) {
        return ForegroundKind::Unreadable;
    }
    const QImage::Format format = reader.imageFormat();
    if (!colourTableDecides(format)) {
        return formatCarriesAlpha(format) ? ForegroundKind::Transparent : ForegroundKind::Opaque;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return ForegroundKind::Unreadable;
    }
    return image.hasAlphaChannel() ? ForegroundKind::Transparent : ForegroundKind::Opaque;
}

QImage decodePicture(const QByteArray& fileBytes, const QString& what)
{
    QBuffer buffer;
    buffer.setData(fileBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMegabytes);
    // Sizes are the stored ones; the fit is computed on them.
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        throw Failure(QStringLiteral("%1无法读取为图片：%2").arg(what, reader.errorString()));
    }
    if (isTruncatedJpeg(fileBytes)) {
        throw Failure(QStringLiteral("%1无法读取为图片：文件不完整（JPEG 数据在结尾标记之前中断）")
                          .arg(what));
    }
    return image;
}

QByteArray readPictureFile(const QString& path, const QString& what)
{
    try {
        return readWholeFile(path);
    } catch (const Failure& failure) {
        throw Failure(QStringLiteral("%1：%2").arg(what, failure.reason()));
    }
}

} // namespace qm::cutout
