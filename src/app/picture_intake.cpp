// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/picture_intake.h"

#include "app/paste_faults.h"
#include "codec/picture_file.h"
#include "codec/png_codec.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "files/file_io.h"
#include "files/result_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

namespace qm::app {

QString localFileIn(const QMimeData& data)
{
    if (!data.hasUrls()) {
        return {};
    }
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        QString path = url.toLocalFile();
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

QString pastedPicturesFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("quillmere"));
}

QString savePastedPicture(const QImage& image, const QString& folder, const QDateTime& at)
{
    if (image.isNull()) {
        throw clipboardPictureEmpty();
    }
    if (!QDir().mkpath(folder)) {
        throw pasteFolder(folder);
    }
    const QByteArray png =
        translated<codec::CodecError>([&] { return codec::encodePng(codec::fromQImage(image)); },
                                      [](const codec::CodecError& error) {
                                          return Failure::encoding(QStringLiteral("剪贴板里的图片"),
                                                                   QStringLiteral("PNG"), error);
                                      });
    const QString stem = QStringLiteral("剪贴板-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Two pastes within one second get two names: the second is numbered.
    return writeResult(QDir(folder).filePath(stem + QStringLiteral(".png")), png).path;
}

} // namespace qm::app
