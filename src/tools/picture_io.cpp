// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/picture_io.h"

#include "codec/jpeg_codec.h"
#include "codec/picture_file.h"
#include "codec/png_codec.h"
#include "workbench/failure.h"
#include "workbench/failure_words.h"
#include "workbench/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::tools {

namespace {

QByteArray bytesOf(const QString& path)
{
    return readWholeFile(path);
}

Failure unreadable(const QString& path, const codec::CodecError& error)
{
    return Failure::picture(shownPath(path), error);
}

} // namespace

void readFileInto(const QString& path, QByteArray& buffer)
{
    readWholeFileInto(path, buffer, decodeLimits().maxBytes);
}

codec::Limits decodeLimits()
{
    return codec::limitsFor(codec::Purpose::Tool);
}

PictureHeader readHeader(const QString& path)
{
    const QByteArray bytes = bytesOf(path);
    try {
        const codec::PictureInfo info = codec::readInfo(bytes, decodeLimits());
        const bool swapped = info.orientation >= 5;
        return {swapped ? QSize(info.height, info.width) : QSize(info.width, info.height),
                info.layout};
    } catch (const codec::CodecError& error) {
        throw unreadable(path, error);
    }
}

codec::Picture readUpright(const QString& path)
{
    const QByteArray bytes = bytesOf(path);
    try {
        return codec::decodeUpright(bytes, decodeLimits());
    } catch (const codec::CodecError& error) {
        throw unreadable(path, error);
    }
}

QImage readPicture(const QString& path)
{
    codec::Picture picture = readUpright(path);
    try {
        return codec::toQImage(std::move(picture));
    } catch (const codec::CodecError& error) {
        throw unreadable(path, error);
    }
}

WrittenResult writePicture(const codec::Picture& picture, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray bytes;
    try {
        if (suffix == QLatin1String("png")) {
            bytes = codec::encodePng(picture);
        } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
            bytes = codec::encodeJpeg(picture);
        } else {
            throw codec::CodecError(codec::CodecError::Cause::UnsupportedWrite, {}, suffix);
        }
    } catch (const codec::CodecError& error) {
        throw Failure::file(Failure::FileStep::Write, path, error);
    }
    return writeResult(path, bytes);
}

} // namespace qm::tools
