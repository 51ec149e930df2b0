#include "cloud/picture_fit.h"

#include "codec/jpeg_codec.h"
#include "codec/picture_file.h"
#include "workbench/failure.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qm::platform {

namespace {

constexpr int kJpegQuality = 90;

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', bytes % (1024 * 1024) ? 1 : 0);
}

const QString kNoPicture = QStringLiteral("这个文件不是能识别的图片，没有发送。请选择 JPG、PNG 或 "
                                          "BMP 图片。");

// The format as the services name it: by the file's first bytes, never by its name.
QByteArray formatName(const QByteArray& file, codec::FileFormat format)
{
    switch (format) {
    case codec::FileFormat::Png:
        return "png";
    case codec::FileFormat::Jpeg:
        return "jpeg";
    case codec::FileFormat::Other:
        break;
    }
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

// The picture as a person sees it, through the codec and under its decoding limits. A JPEG has
// no alpha: transparent parts go onto white, as a viewer would show them.
QImage decodeOpaqueUpright(const QByteArray& file, const QString& sizeText)
{
    codec::Picture picture;
    try {
        picture = codec::decodeUpright(file);
    } catch (const codec::CodecError& e) {
        throw Failure(QStringLiteral("图片 %1 无法解码（%2），没有发送。请换一张图片。")
                          .arg(sizeText, e.reason()));
    }
    const bool alpha = picture.layout() == codec::Layout::Rgba;
    QImage image = codec::toQImage(std::move(picture));
    if (!alpha) {
        return image;
    }
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    return opaque;
}

QByteArray encodeJpeg(const QImage& image)
{
    try {
        return codec::encodeJpeg(codec::fromQImage(image), kJpegQuality);
    } catch (const codec::CodecError& e) {
        throw Failure(QStringLiteral("图片无法重新编码为 JPEG：%1").arg(e.reason()));
    }
}

QSize scaledWithin(QSize size, int maxSide)
{
    const int longSide = std::max(size.width(), size.height());
    if (longSide <= maxSide) {
        return size;
    }
    const double f = double(maxSide) / longSide;
    return {std::max(1, int(std::lround(size.width() * f))),
            std::max(1, int(std::lround(size.height() * f)))};
}

} // namespace

FittedPicture fitPicture(const QByteArray& file, const ServiceLimits& limits)
{
    codec::PictureInfo info;
    try {
        info = codec::readInfo(file);
    } catch (const codec::CodecError&) {
        throw Failure(kNoPicture);
    }
    const QByteArray format = formatName(file, info.format);
    // Sides as a person sees them: a quarter turn of the EXIF orientation swaps them.
    const QSize shown =
        info.orientation >= 5 ? QSize(info.height, info.width) : QSize(info.width, info.height);
    if (file.isEmpty() || format.isEmpty() || shown.isEmpty()) {
        throw Failure(kNoPicture);
    }
    const int shortSide = std::min(shown.width(), shown.height());
    const int longSide = std::max(shown.width(), shown.height());
    const QString sizeText = QStringLiteral("%1×%2").arg(shown.width()).arg(shown.height());
    if (shortSide < limits.minSide) {
        throw Failure(QStringLiteral("图片 %1 太小：%2服务要求每边至少 %3 像素，没有发送。请换一张"
                                     "更大的图片。")
                          .arg(sizeText, limits.name)
                          .arg(limits.minSide));
    }
    if (limits.maxAspect > 0 && double(longSide) / shortSide > limits.maxAspect) {
        throw Failure(QStringLiteral("图片 %1 太狭长：%2服务要求长边不超过短边的 %3 倍，没有发送。"
                                     "请先裁剪图片。")
                          .arg(sizeText, limits.name)
                          .arg(limits.maxAspect));
    }
    const bool formatOk = acceptedFormat(format);
    const bool sidesOk = longSide <= limits.maxSide;
    const bool sizeOk = base64Size(file.size()) <= limits.maxBase64Bytes;
    if (formatOk && sidesOk && sizeOk) {
        return {file, {}};
    }

    const QImage upright = decodeOpaqueUpright(file, sizeText);
    QSize target = scaledWithin(upright.size(), limits.maxSide);
    QByteArray bytes;
    for (int attempt = 0;; ++attempt) {
        if (std::min(target.width(), target.height()) < limits.minSide || attempt == 12) {
            throw Failure(QStringLiteral("图片 %1 无法压缩到%2服务的 %3 MB 上限以内，没有发送。")
                              .arg(sizeText, limits.name, megabytes(limits.maxBase64Bytes)));
        }
        const QImage scaled =
            target == upright.size()
                ? upright
                : upright.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        bytes = encodeJpeg(scaled);
        const qint64 encoded = base64Size(bytes.size());
        if (encoded <= limits.maxBase64Bytes) {
            break;
        }
        // Bytes grow with the area: shrink both sides by the square root of the excess, and a
        // little more so the next try lands under the limit.
        const double f = std::sqrt(double(limits.maxBase64Bytes) / double(encoded)) * 0.95;
        target = QSize(std::max(1, int(target.width() * f)), std::max(1, int(target.height() * f)));
    }

    const QString targetText = QStringLiteral("%1×%2").arg(target.width()).arg(target.height());
    QString note;
    if (!sidesOk) {
        note = QStringLiteral("图片 %1 超过该服务的 %2 像素上限，已缩小到 %3 后发送")
                   .arg(sizeText)
                   .arg(limits.maxSide)
                   .arg(targetText);
    } else if (!sizeOk) {
        note = QStringLiteral("图片 %1 超过该服务的 %2 MB 上限，已压缩为 %3 的 JPEG 后发送")
                   .arg(sizeText, megabytes(limits.maxBase64Bytes), targetText);
    } else {
        note = QStringLiteral("该服务不接受 %1 格式的图片，已转为 %2 的 JPEG 后发送")
                   .arg(QString::fromLatin1(format.toUpper()), targetText);
    }
    return {bytes, note};
}

} // namespace qm::platform
