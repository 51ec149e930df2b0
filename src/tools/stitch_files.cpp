// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/stitch_files.h"

#include "codec/picture_file.h"
#include "failures/failure_words.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <type_traits>
#include <utility>

namespace qm::tools {

namespace {

// The file's bytes for step, in a buffer handed back for the next file however this one ends; a
// file that cannot be read or decoded is a failure naming it.
template <typename Step>
auto fromBytes(const QString& path, SpareBuffers& buffers, const Step& step)
    -> FailureOr<std::decay_t<std::invoke_result_t<const Step&, const QByteArray&>>>
{
    QByteArray bytes = buffers.take();
    const auto giveBack = qScopeGuard([&] { buffers.give(std::move(bytes)); });
    if (std::optional<Failure> failure = readFileInto(path, bytes)) {
        return std::move(*failure);
    }
    auto result = caught<codec::CodecError>([&] { return step(std::as_const(bytes)); });
    if (!result) {
        return Failure::picture(shownPath(path), result.error());
    }
    return std::move(*result);
}

} // namespace

FailureOr<codec::Picture> decodeForCanvas(const QString& path, codec::Layout layout,
                                          SparePictures& spare, SpareBuffers& buffers)
{
    return fromBytes(path, buffers, [&](const QByteArray& bytes) {
        codec::Picture recycled = spare.take();
        codec::Picture picture = codec::decodeUpright(bytes, decodeLimits(), &recycled);
        if (!recycled.isNull()) {
            spare.give(std::move(recycled));
        }
        if (picture.layout() != layout) {
            picture = codec::converted(picture, layout);
        }
        return picture;
    });
}

FailureOr<QByteArray> laneBand(const QString& path, const BandShape& shape, SpareBuffers& buffers,
                               CpuSlots& cores)
{
    return fromBytes(path, buffers, [&](const QByteArray& bytes) {
        const CpuSlot slot(cores, true);
        return streamedBand(bytes, shape);
    });
}

FailureOr<FromFile> fromFile(const QString& path, const BandShape& shape, SpareBuffers& buffers)
{
    return fromBytes(path, buffers, [&](const QByteArray& bytes) {
        FromFile from;
        const std::optional<qint64> needs = streamableBytes(bytes, shape);
        from.heavy = needs && *needs > kHeavyDecoderBytes;
        if (needs && !from.heavy) {
            from.band = streamedBand(bytes, shape);
        }
        return from;
    });
}

std::vector<char> heavyPictures(const QDir& dir, const QStringList& names, const BandShape& shape)
{
    constexpr qint64 kHeaderBytes = qint64(256) << 10;
    std::vector<char> heavy(size_t(names.size()), 0);
    for (qsizetype j = 0; j < names.size(); ++j) {
        // Regular files only: opening a named pipe would wait for a writer.
        QFile file(dir.filePath(names[j]));
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        try {
            const std::optional<qint64> needs = streamableBytes(file.read(kHeaderBytes), shape);
            heavy[size_t(j)] = char(needs && *needs > kHeavyDecoderBytes);
        } catch (const codec::CodecError&) {
        }
    }
    return heavy;
}

} // namespace qm::tools
