// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/picture_fit.h"

#include "cloud/cloud_faults.h"
#include "codec/jpeg_codec.h"
#include "codec/picture_file.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "failures/failure_words.h"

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
    constexpr qint64 kMebibyte = qint64(1024) * 1024;
    return QString::number(double(bytes) / kMebibyte, 'f', bytes % kMebibyte ? 1 : 0);
}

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

// What names the picture in the failure: "图片" and its sides where they are known.
QImage decodeNamed(const QByteArray& file, const QString& named)
{
    codec::Picture picture = translated<codec::CodecError>(
        [&] { return codec::decodeUpright(file, codec::limitsFor(codec::Purpose::Upload)); },
        [&](const codec::CodecError& e) { return cloud::undecodableNotSent(named, e); });
    return codec::toQImage(std::move(picture));
}

// A JPEG has no alpha: transparent parts go onto white, as a viewer would show them.
QImage opaque(QImage image)
{
    if (!image.hasAlphaChannel()) {
        return image;
    }
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    return flat;
}

QByteArray encodeJpeg(const QImage& image)
{
    return translated<codec::CodecError>(
        [&] { return codec::encodeJpeg(codec::fromQImage(image), kJpegQuality); },
        [](const codec::CodecError& e) {
            return Failure::encoding(QStringLiteral("缩小后的图片"), QStringLiteral("JPEG"), e);
        });
}

// The largest size of the same shape within the longest side and the area (0: no such limit).
QSize scaledWithin(QSize size, int maxSide, qint64 maxPixels)
{
    double f = 1;
    const int longSide = std::max(size.width(), size.height());
    if (maxSide > 0 && longSide > maxSide) {
        f = double(maxSide) / longSide;
    }
    const double area = double(size.width()) * size.height();
    if (maxPixels > 0 && area * f * f > double(maxPixels)) {
        f = std::sqrt(double(maxPixels) / area);
    }
    if (f >= 1) {
        return size;
    }
    QSize target(std::max(1, int(std::lround(size.width() * f))),
                 std::max(1, int(std::lround(size.height() * f))));
    // Rounding may land a pixel over the area; the shorter way down keeps the shape.
    while (maxPixels > 0 && qint64(target.width()) * target.height() > maxPixels) {
        target = target.width() >= target.height() ? QSize(target.width() - 1, target.height())
                                                   : QSize(target.width(), target.height() - 1);
    }
    return target;
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}

} // namespace

QImage decodeUpright(const QByteArray& file)
{
    return decodeNamed(file, QStringLiteral("图片"));
}

FittedPicture fitPicture(const QByteArray& file, const ServiceLimits& limits)
{
    const codec::PictureInfo info = translated<codec::CodecError>(
        [&] { return codec::readInfo(file, codec::limitsFor(codec::Purpose::Upload)); },
        [](const codec::CodecError&) { return cloud::notAPictureNotSent(); });
    const QByteArray format = formatName(file, info.format);
    // Sides as a person sees them: a quarter turn of the EXIF orientation swaps them.
    const QSize shown =
        info.orientation >= 5 ? QSize(info.height, info.width) : QSize(info.width, info.height);
    if (file.isEmpty() || format.isEmpty() || shown.isEmpty()) {
        throw cloud::notAPictureNotSent();
    }
    const int shortSide = std::min(shown.width(), shown.height());
    const int longSide = std::max(shown.width(), shown.height());
    const QString shownText = sizeText(shown);
    if (shortSide < limits.minSide) {
        throw cloud::tooSmall(shownText, QString::fromUtf8(limits.name), limits.minSide);
    }
    if (limits.maxAspect > 0 && double(longSide) / shortSide > limits.maxAspect) {
        throw cloud::tooNarrow(shownText, QString::fromUtf8(limits.name), limits.maxAspect);
    }
    const bool formatOk = acceptedFormat(format);
    const bool sidesOk = limits.maxSide <= 0 || longSide <= limits.maxSide;
    const bool areaOk =
        limits.maxPixels <= 0 || qint64(shown.width()) * shown.height() <= limits.maxPixels;
    const bool sizeOk = base64Size(file.size()) <= limits.maxBase64Bytes;
    if (formatOk && sidesOk && areaOk && sizeOk) {
        return {file, {}, shown, shown};
    }

    const QImage upright = opaque(decodeNamed(file, QStringLiteral("图片 ") + shownText));
    QSize target = scaledWithin(upright.size(), limits.maxSide, limits.maxPixels);
    QByteArray bytes;
    for (int attempt = 0;; ++attempt) {
        if (std::min(target.width(), target.height()) < limits.minSide || attempt == 12) {
            throw cloud::cannotCompress(shownText, QString::fromUtf8(limits.name),
                                        megabytes(limits.maxBase64Bytes));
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

    const QString targetText = sizeText(target);
    QString note;
    if (!sidesOk) {
        note = QStringLiteral("图片 %1 超过该服务的 %2 像素上限，已缩小到 %3 后发送")
                   .arg(shownText)
                   .arg(limits.maxSide)
                   .arg(targetText);
    } else if (!areaOk) {
        note = QStringLiteral("图片 %1 超过该服务的 %2 万像素上限，已缩小到 %3 后发送")
                   .arg(shownText)
                   .arg(limits.maxPixels / 10000)
                   .arg(targetText);
    } else if (!sizeOk) {
        note = QStringLiteral("图片 %1 超过该服务的 %2 MB 上限，已压缩为 %3 的 JPEG 后发送")
                   .arg(shownText, megabytes(limits.maxBase64Bytes), targetText);
    } else {
        note = QStringLiteral("该服务不接受 %1 格式的图片，已转为 %2 的 JPEG 后发送")
                   .arg(QString::fromLatin1(format.toUpper()), targetText);
    }
    return {bytes, note, upright.size(), target};
}

} // namespace qm::platform
