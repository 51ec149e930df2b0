// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/picture_file.h"

#include "codec/jpeg_codec.h"
#include "codec/orientation.h"
#include "codec/png_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdlib>
#include <cstring>

namespace qm::codec {

namespace {

CodecError::Cause qtFault(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::UnsupportedFormatError:
        return CodecError::Cause::UnknownFormat;
    case QImageReader::DeviceError:
        return CodecError::Cause::ReadFailed;
    default:
        return CodecError::Cause::Damaged;
    }
}

struct QtReader
{
    explicit QtReader(QByteArrayView bytes)
        : data(QByteArray::fromRawData(bytes.data(), bytes.size())), buffer(&data)
    {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        // Orientation is ours to apply, for every format alike.
        reader.setAutoTransform(false);
    }
    QByteArray data;
    QBuffer buffer;
    QImageReader reader;
};

Layout layoutFor(const QImage::Format format)
{
    if (format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16) {
        return Layout::Grey;
    }
    return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? Layout::Rgba
                                                                                 : Layout::Rgb;
}

} // namespace

FileFormat formatOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return FileFormat::Png;
    }
    if (bytes.startsWith("\xFF\xD8")) {
        return FileFormat::Jpeg;
    }
    return FileFormat::Other;
}

bool recognized(QByteArrayView bytes)
{
    if (formatOf(bytes) != FileFormat::Other) {
        return true;
    }
    QtReader qt(bytes);
    return qt.reader.canRead();
}

PictureInfo readInfo(QByteArrayView bytes, const Limits& limits)
{
    PictureInfo info;
    info.format = formatOf(bytes);
    if (info.format == FileFormat::Png) {
        const PngInfo png = readPngInfo(bytes, limits);
        info.width = png.width;
        info.height = png.height;
        info.layout = png.layout;
        return info;
    }
    if (info.format == FileFormat::Jpeg) {
        const JpegInfo jpeg = readJpegInfo(bytes, limits);
        info.width = jpeg.width;
        info.height = jpeg.height;
        info.layout = jpeg.layout;
        info.orientation = jpeg.orientation;
        return info;
    }
    QtReader qt(bytes);
    const QSize size = qt.reader.size();
    if (!qt.reader.canRead() || !size.isValid()) {
        throw CodecError(qtFault(qt.reader.error()));
    }
    info.width = size.width();
    info.height = size.height();
    info.layout = layoutFor(qt.reader.imageFormat());
    checkLimits(info.width, info.height, qint64(info.width) * info.height * 4, limits);
    return info;
}

Picture decodePicture(QByteArrayView bytes, const Limits& limits, Picture* recycled)
{
    switch (formatOf(bytes)) {
    case FileFormat::Png:
        return decodePng(bytes, limits);
    case FileFormat::Jpeg:
        return decodeJpeg(bytes, limits, recycled);
    case FileFormat::Other:
        break;
    }
    QtReader qt(bytes);
    const QSize size = qt.reader.size();
    if (size.isValid()) {
        // Qt's decoders work in 32-bit pixels, twice that for deep formats.
        checkLimits(size.width(), size.height(), qint64(size.width()) * size.height() * 8, limits);
    }
    qt.reader.setAllocationLimit(int(std::min<qint64>(limits.maxBytes >> 20, 1 << 30)));
    QImage image;
    if (!qt.reader.read(&image) || image.isNull()) {
        throw CodecError(qtFault(qt.reader.error()));
    }
    checkLimits(image.width(), image.height(), qint64(image.width()) * image.height() * 4, limits);
    return fromQImage(image);
}

Picture decodeUpright(QByteArrayView bytes, const Limits& limits, Picture* recycled)
{
    return upright(decodePicture(bytes, limits, recycled));
}

QImage toQImage(Picture&& picture)
{
    if (picture.isNull()) {
        return {};
    }
    const QImage::Format format = picture.layout() == Layout::Grey  ? QImage::Format_Grayscale8
                                  : picture.layout() == Layout::Rgb ? QImage::Format_RGB888
                                                                    : QImage::Format_RGBA8888;
    const int width = picture.width();
    const int height = picture.height();
    const qsizetype stride = picture.stride();
    std::uint8_t* pixels = picture.release();
    QImage image(
        pixels, width, height, stride, format, [](void* p) { std::free(p); }, pixels);
    if (image.isNull()) {
        std::free(pixels);
        throw CodecError(CodecError::Cause::OutOfMemory);
    }
    return image;
}

Picture fromQImage(const QImage& image)
{
    const Layout layout = layoutFor(image.format());
    const QImage::Format wanted = layout == Layout::Grey  ? QImage::Format_Grayscale8
                                  : layout == Layout::Rgb ? QImage::Format_RGB888
                                                          : QImage::Format_RGBA8888;
    const QImage source = image.format() == wanted ? image : image.convertToFormat(wanted);
    if (source.isNull() && !image.isNull()) {
        throw CodecError(CodecError::Cause::OutOfMemory);
    }
    Picture picture(source.width(), source.height(), layout);
    const size_t rowBytes = size_t(picture.stride());
    for (int y = 0; y < source.height(); ++y) {
        std::memcpy(picture.row(y), source.constScanLine(y), rowBytes);
    }
    return picture;
}

} // namespace qm::codec
