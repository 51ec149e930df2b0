// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_io.h"

#include "failures/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace qm {

namespace {

Failure unreadable(const QString& path, const QString& cause)
{
    return Failure::file(Failure::FileStep::Read, path, cause);
}

Failure tooLarge(const QString& path, qint64 maxBytes)
{
    return unreadable(path, QStringLiteral("文件超过 %1 MB").arg(maxBytes / (qint64(1024) * 1024)));
}

// Opens path for a whole read, refusing what cannot be read whole; its size.
FailureOr<qint64> openWhole(QFile& file, const QString& path, qint64 maxBytes)
{
    const auto why = [&](const QString& cause) { return unreadable(path, cause); };
    // Checked before the open, which is where a named pipe would wait for a writer forever.
    const QFileInfo info(path);
    if (info.isDir()) {
        return why(QStringLiteral("这是一个文件夹"));
    }
    if (info.exists() && !info.isFile()) {
        return why(QStringLiteral("不是普通文件（管道、设备或套接字）"));
    }
    if (!info.exists()) {
        return why(QStringLiteral("文件不存在"));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return why(info.isReadable() ? file.errorString() : QStringLiteral("没有权限"));
    }
    if (file.isSequential()) {
        return why(QStringLiteral("不是普通文件（管道、设备或套接字）"));
    }
    const qint64 size = file.size();
    if (size > maxBytes) {
        return tooLarge(path, maxBytes);
    }
    return size;
}

} // namespace

void checkWholeFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (const FailureOr<qint64> size = openWhole(file, path, maxBytes); !size) {
        throw size.error();
    }
}

std::optional<Failure> tryReadWholeFileInto(const QString& path, QByteArray& buffer,
                                            qint64 maxBytes)
{
    const auto why = [&](const QString& cause) { return unreadable(path, cause); };
    QFile file(path);
    const FailureOr<qint64> opened = openWhole(file, path, maxBytes);
    if (!opened) {
        return opened.error();
    }
    const qint64 size = *opened;
    buffer.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(buffer.data() + done, size - done);
        if (got <= 0) {
            break;
        }
        done += got;
    }
    if (done != size || file.error() != QFileDevice::NoError) {
        return why(file.errorString());
    }
    // A file that grew after its size was taken is read no further than the cap.
    char more = 0;
    if (file.read(&more, 1) > 0) {
        if (size >= maxBytes) {
            return tooLarge(path, maxBytes);
        }
        return why(QStringLiteral("文件在读取时被改动"));
    }
    return std::nullopt;
}

FailureOr<QByteArray> tryReadWholeFile(const QString& path, qint64 maxBytes)
{
    QByteArray bytes;
    if (std::optional<Failure> failure = tryReadWholeFileInto(path, bytes, maxBytes)) {
        return std::move(*failure);
    }
    return bytes;
}

void readWholeFileInto(const QString& path, QByteArray& buffer, qint64 maxBytes)
{
    if (std::optional<Failure> failure = tryReadWholeFileInto(path, buffer, maxBytes)) {
        throw *failure;
    }
}

QByteArray readWholeFile(const QString& path, qint64 maxBytes)
{
    return tryReadWholeFile(path, maxBytes).valueOrThrow();
}

QStringList sortedRegularFileNames(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists() || !dir.isReadable()) {
        throw Failure::file(Failure::FileStep::ListFolder, folder, {});
    }
    // System entries are listed so that links are seen whatever they point to; isFile() then
    // keeps regular files, following links.
    QStringList names;
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        if (entry.isFile()) {
            names << entry.fileName();
        }
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return names;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Failure::file(Failure::FileStep::Write, path, file.errorString());
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Failure::file(Failure::FileStep::Write, path, reason);
    }
}

} // namespace qm
