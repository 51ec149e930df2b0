#include "cloud/picture_fit.h"

#include "workbench/failure.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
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

// The two steps that touch a codec, kept together so another codec can take their place.
QImage decodeUpright(const QByteArray& file)
{
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

QByteArray encodeJpeg(const QImage& image)
{
    // JPEG has no alpha: transparent parts go onto white, as a viewer would show them.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(opaque)) {
        throw Failure(QStringLiteral("图片无法重新编码为 JPEG：%1").arg(writer.errorString()));
    }
    return out;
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
    QBuffer probe;
    probe.setData(file);
    QImageReader reader(&probe);
    const QByteArray format = reader.format();
    const QSize stored = reader.size();
    if (file.isEmpty() || format.isEmpty() || !stored.isValid()) {
        throw Failure(QStringLiteral("这个文件不是能识别的图片，没有发送。请选择 JPG、PNG 或 BMP "
                                     "图片。"));
    }
    const int shortSide = std::min(stored.width(), stored.height());
    const int longSide = std::max(stored.width(), stored.height());
    const QString sizeText = QStringLiteral("%1×%2").arg(stored.width()).arg(stored.height());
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

    const QImage upright = decodeUpright(file);
    if (upright.isNull()) {
        throw Failure(QStringLiteral("图片 %1 无法解码，没有发送。请换一张图片。").arg(sizeText));
    }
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
