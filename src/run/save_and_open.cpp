// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/save_and_open.h"

#include "failures/failure.h"
#include "failures/shared_faults.h"

#include <QDir>

namespace qm {

namespace {

void open(Workbench& wb, const QString& path)
{
    if (!wb.desktop.openPath(path)) {
        throw savedButNoViewer(path);
    }
    wb.desktop.status(QStringLiteral("已保存：%1").arg(QDir::toNativeSeparators(path)));
}

} // namespace

void openResult(Workbench& wb, const QString& path)
{
    wb.wrote({path, path});
    open(wb, path);
}

void openResult(Workbench& wb, const WrittenResult& result)
{
    wb.wrote(result);
    open(wb, result.path);
    if (result.renamed()) {
        wb.desktop.status(
            QStringLiteral("已保存：%1（%2）")
                .arg(QDir::toNativeSeparators(result.path), renamedResultsNote({result})));
    }
}

SaveTarget chosenTarget(const Workbench& wb, DialogKind dialog)
{
    return {wb.request.chosen(dialog)};
}

QString saveAndOpen(Workbench& wb, const QByteArray& bytes, const SaveTarget& target,
                    std::chrono::milliseconds pause)
{
    writeFileAtomically(target.path, bytes);
    // Recorded as soon as it is on disk: a run stopped during the pause still says it was saved.
    wb.wrote({target.path, target.path});
    wb.desktop.pause(pause);
    wb.desktop.showResult(target.path);
    open(wb, target.path);
    return target.path;
}

} // namespace qm
