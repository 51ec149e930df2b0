#include "workbench/desktop.h"

#include <QFileInfo>

namespace qm {

ProgressScope::ProgressScope(Desktop& desktop, const QString& title, int total) : desktop_(desktop)
{
    desktop_.beginProgress(title, total);
}

ProgressScope::~ProgressScope()
{
    desktop_.endProgress();
}

QString withDefaultSuffix(const QString& path, const QString& defaultSuffix)
{
    if (path.isEmpty() || defaultSuffix.isEmpty()) {
        return path;
    }
    // Only the file part counts: a dot in a folder name is no extension.
    const QString fileName = QFileInfo(path).fileName();
    if (fileName.contains(QLatin1Char('.'))) {
        return path;
    }
    return path + QLatin1Char('.') + defaultSuffix;
}

} // namespace qm
