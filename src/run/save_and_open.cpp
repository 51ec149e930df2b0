// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/save_and_open.h"

#include "failures/failure.h"
#include "failures/shared_faults.h"

#include <QDir>

namespace qm {

namespace {

// Records, shows and opens results. Each path calls wrote before open, so a file that no viewer
// takes is still in the outcome when open throws.
void open(RunContext& wb, const QString& path)
{
    if (!wb.sink.openPath(path)) {
        throw savedButNoViewer(path);
    }
    wb.sink.status(QStringLiteral("已保存：%1").arg(QDir::toNativeSeparators(path)));
}

} // namespace

void openResult(RunContext& wb, const QString& path)
{
    wb.wrote({path, path});
    open(wb, path);
}

void openResult(RunContext& wb, const WrittenResult& result)
{
    wb.wrote(result);
    open(wb, result.path);
    // Comes after open's own status line, so the note about the other name is the last one given.
    if (result.renamed()) {
        wb.sink.status(
            QStringLiteral("已保存：%1（%2）")
                .arg(QDir::toNativeSeparators(result.path), renamedResultsNote({result})));
    }
}

SaveTarget chosenTarget(const RunContext& wb, DialogKind dialog)
{
    return {wb.request.chosen(dialog)};
}

QString saveAndOpen(RunContext& wb, const QByteArray& bytes, const SaveTarget& target,
                    std::chrono::milliseconds pause)
{
    // If this throws, nothing is recorded, shown or opened.
    writeFileAtomically(target.path, bytes);
    // Recorded as soon as it is on disk: a run stopped during the pause still says it was saved.
    wb.wrote({target.path, target.path});
    wb.sink.pause(pause);
    wb.sink.showResult(target.path);
    open(wb, target.path);
    return target.path;
}

} // namespace qm
