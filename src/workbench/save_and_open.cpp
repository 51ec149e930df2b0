#include "workbench/save_and_open.h"

#include "workbench/failure.h"

#include <QDir>

namespace qm {

void openResult(Workbench& wb, const QString& path)
{
    if (!wb.desktop.openPath(path)) {
        throw Failure(
            QStringLiteral("已保存 %1，但没有能打开它的程序").arg(QDir::toNativeSeparators(path)));
    }
    wb.desktop.status(QStringLiteral("已保存：%1").arg(QDir::toNativeSeparators(path)));
}

QString saveAndOpen(Workbench& wb, const QByteArray& bytes, const QString& nameFormat,
                    std::chrono::milliseconds pause, const QString& defaultSuffix)
{
    SaveDialog dialog;
    dialog.initialName = wb.picture.suggestedName(nameFormat);
    dialog.defaultSuffix = defaultSuffix;
    const QString path = wb.desktop.saveFile(dialog);
    if (path.isEmpty()) {
        throw Failure(QStringLiteral("没有选择保存位置，结果未保存"));
    }
    writeFileAtomically(path, bytes);
    wb.desktop.pause(pause);
    wb.desktop.showResult(path);
    openResult(wb, path);
    return path;
}

} // namespace qm
