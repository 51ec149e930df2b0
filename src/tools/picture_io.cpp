// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/picture_io.h"

#include "codec/jpeg_codec.h"
#include "codec/picture_file.h"
#include "codec/png_codec.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "files/file_io.h"

#include <QFileInfo>

namespace qm::tools {

namespace {

Failure unreadable(const QString& path, const codec::CodecError& error)
{
    return Failure::picture(shownPath(path), error);
}

// What no reader knows is refused before any decoder runs, so the commonest refusal of a folder
// tool throws nothing.
std::optional<Failure> unknownFormat(const QString& path, const QByteArray& bytes)
{
    if (codec::recognized(bytes)) {
        return std::nullopt;
    }
    return unreadable(path, codec::CodecError(codec::CodecError::Cause::UnknownFormat));
}

} // namespace

std::optional<Failure> readFileInto(const QString& path, QByteArray& buffer)
{
    return tryReadWholeFileInto(path, buffer, decodeLimits().maxBytes);
}

codec::Limits decodeLimits()
{
    return codec::limitsFor(codec::Purpose::Tool);
}

FailureOr<PictureHeader> readHeader(const QString& path)
{
    const FailureOr<QByteArray> bytes = tryReadWholeFile(path);
    if (!bytes) {
        return bytes.error();
    }
    if (std::optional<Failure> refused = unknownFormat(path, *bytes)) {
        return std::move(*refused);
    }
    const auto info =
        caught<codec::CodecError>([&] { return codec::readInfo(*bytes, decodeLimits()); });
    if (!info) {
        return unreadable(path, info.error());
    }
    const bool swapped = info->orientation >= 5;
    return PictureHeader{swapped ? QSize(info->height, info->width)
                                 : QSize(info->width, info->height),
                         info->layout};
}

FailureOr<codec::Picture> readUpright(const QString& path)
{
    const FailureOr<QByteArray> bytes = tryReadWholeFile(path);
    if (!bytes) {
        return bytes.error();
    }
    if (std::optional<Failure> refused = unknownFormat(path, *bytes)) {
        return std::move(*refused);
    }
    auto picture =
        caught<codec::CodecError>([&] { return codec::decodeUpright(*bytes, decodeLimits()); });
    if (!picture) {
        return unreadable(path, picture.error());
    }
    return std::move(*picture);
}

FailureOr<WrittenResult> writePicture(const codec::Picture& picture, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool png = suffix == QLatin1String("png");
    if (!png && suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg")) {
        return Failure::file(
            Failure::FileStep::Write, path,
            codec::CodecError(codec::CodecError::Cause::UnsupportedWrite, {}, suffix));
    }
    const auto bytes = caught<codec::CodecError>(
        [&] { return png ? codec::encodePng(picture) : codec::encodeJpeg(picture); });
    if (!bytes) {
        return Failure::file(Failure::FileStep::Write, path, bytes.error());
    }
    return tryWriteResult(path, *bytes);
}

} // namespace qm::tools
