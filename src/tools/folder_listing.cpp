#include "tools/folder_listing.h"

#include "workbench/failure.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace qm::tools {

QStringList sortedFileNames(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists() || !dir.isReadable()) {
        throw Failure(QStringLiteral("无法读取文件夹：%1").arg(QDir::toNativeSeparators(folder)));
    }
    // Hidden entries count too: a file named only ".png" is a picture like any other.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return names;
}

} // namespace qm::tools
