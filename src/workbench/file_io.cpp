#include "workbench/file_io.h"

#include "workbench/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qm {

QByteArray readWholeFile(const QString& path)
{
    if (QFileInfo(path).isDir()) {
        throw Failure(QStringLiteral("无法读取 %1：这是一个文件夹").arg(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(QStringLiteral("无法读取 %1：%2").arg(path, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw Failure(QStringLiteral("无法读取 %1：%2").arg(path, file.errorString()));
    }
    return bytes;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Failure(QStringLiteral("无法写入 %1：%2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Failure(
            QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), reason));
    }
}

} // namespace qm
