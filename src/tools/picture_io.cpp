#include "tools/picture_io.h"

#include "workbench/failure.h"
#include "workbench/file_io.h"
#include "workbench/jpeg_end.h"

#include <QBuffer>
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

// Qt reports a refused allocation as a plain read error; the header says why.
QString whyUnreadable(const QString& path, const QString& readerError)
{
    QImageReader header(path);
    const QSize size = header.size();
    if (size.isValid() &&
        qint64(size.width()) * size.height() * 4 > qint64(kDecodeLimitMegabytes) * 1024 * 1024) {
        return QStringLiteral("图片过大（%1 × %2 像素），超过 %3 MB 的解码上限")
            .arg(size.width())
            .arg(size.height())
            .arg(kDecodeLimitMegabytes);
    }
    return readerError;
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
    // Read once: the bytes serve both the decoder and the check for a JPEG cut short.
    QByteArray bytes;
    try {
        bytes = readWholeFile(path);
    } catch (const Failure& failure) {
        throw Failure(QStringLiteral("无法读取图片 %1").arg(failure.reason()));
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    limit(reader);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        throw Failure(QStringLiteral("无法读取图片 %1：%2")
                          .arg(shown(path), whyUnreadable(path, reader.errorString())));
    }
    if (bytes.startsWith("\xFF\xD8") && isTruncatedJpeg(bytes)) {
        throw Failure(QStringLiteral("无法读取图片 %1：文件不完整（JPEG 数据在结尾标记之前中断）")
                          .arg(shown(path)));
    }
    return image;
}

QImage withoutAlpha(const QImage& image)
{
    if (!image.hasAlphaChannel() && image.format() != QImage::Format_Indexed8) {
        return image;
    }
    // From non-premultiplied pixels (what the PNG reader gives) Qt only sets the alpha byte, so
    // the colour under a transparent pixel survives; going through premultiplied pixels would
    // turn it black.
    QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    if (opaque.isNull()) {
        throw Failure(QStringLiteral("内存不足，无法转换图片"));
    }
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
