// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/picture_reading.h"

#include "codec/picture_file.h"
#include "cutout/png_sniff.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "files/file_io.h"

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

codec::Limits limits()
{
    return codec::limitsFor(codec::Purpose::Foreground);
}

} // namespace

ForegroundKind foregroundKind(const QByteArray& fileBytes)
{
    switch (codec::formatOf(fileBytes)) {
    case codec::FileFormat::Png:
        if (const auto png = sniffPng(fileBytes)) {
            return hasTransparency(*png) ? ForegroundKind::Transparent : ForegroundKind::Opaque;
        }
        return ForegroundKind::Unreadable;
    case codec::FileFormat::Jpeg:
        try {
            codec::readInfo(fileBytes, limits());
            return ForegroundKind::Opaque;
        } catch (const codec::CodecError&) {
            return ForegroundKind::Unreadable;
        }
    case codec::FileFormat::Other:
        break;
    }
    // Other formats (GIF, WebP, BMP) through Qt's readers, which say what they hold.
    QBuffer buffer;
    buffer.setData(fileBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(int(limits().maxBytes >> 20));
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
    // Upright as the file's EXIF orientation says; the fit is computed on those sides.
    return translated<codec::CodecError>(
        [&] { return codec::toQImage(codec::decodeUpright(fileBytes, limits())); },
        [&](const codec::CodecError& error) { return Failure::picture(what, error); });
}

QByteArray readPictureFile(const QString& path)
{
    return readWholeFile(path);
}

} // namespace qm::cutout
