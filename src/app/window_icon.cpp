// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_icon.h"

#include <QImageReader>

namespace qm::app {

namespace {

// The sizes data/CMakeLists.txt installs.
constexpr int kInstalledSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool readable(const QString& path)
{
    // canRead() alone would accept a truncated file whose header is fine; the window would
    // then show a blank icon instead of falling back.
    QImageReader reader(path);
    return reader.canRead() && !reader.read().isNull();
}

} // namespace

QStringList windowIconFiles(const QDir& workingDir, const QDir& programDir)
{
    const QString ico = workingDir.filePath(QStringLiteral("kiv4.ico"));
    if (readable(ico)) {
        return {ico};
    }
    const QDir hicolor(programDir.filePath(QStringLiteral("../share/icons/hicolor")));
    QStringList files;
    for (int size : kInstalledSizes) {
        const QString png = hicolor.filePath(QStringLiteral("%1x%1/apps/quillmere.png").arg(size));
        if (readable(png)) {
            files << QDir::cleanPath(png);
        }
    }
    return files;
}

QIcon loadWindowIcon(const QDir& workingDir, const QDir& programDir)
{
    const QStringList files = windowIconFiles(workingDir, programDir);
    if (files.isEmpty()) {
        return QIcon::fromTheme(QStringLiteral("quillmere"));
    }
    QIcon icon;
    for (const QString& file : files) {
        icon.addFile(file);
    }
    return icon;
}

} // namespace qm::app
