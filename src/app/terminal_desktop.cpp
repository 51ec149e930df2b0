#include "app/terminal_desktop.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace qm::app {

QString freeNameIn(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name))) {
        return dir.filePath(name);
    }
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate =
            dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
}

QString TerminalDesktop::openFile(DialogKind, const QString&)
{
    return {};
}

QString TerminalDesktop::saveFile(const SaveDialog& dialog)
{
    // A script chose the folder, not the name: an earlier result is kept, never replaced.
    savedPath =
        freeNameIn(outputFolder, withDefaultSuffix(dialog.initialName, dialog.defaultSuffix));
    return savedPath;
}

QString TerminalDesktop::chooseFolder(DialogKind, const QString&)
{
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

void TerminalDesktop::message(const QString& title, const QString& text)
{
    Console().err(QStringLiteral("%1：%2").arg(title, text));
}

bool TerminalDesktop::offerSettings(const QString&, const QString&, const QString&,
                                    const QString& details)
{
    // Nobody can press "去设置" here, so the operation fails, and its failure line carries the
    // box's sentence. A script's author also needs the names the window folds under details.
    Console().err(QStringLiteral("（在窗口里按 Ctrl+, 打开设置，或用环境变量给出）"));
    if (!details.isEmpty()) {
        Console().err(details);
    }
    return false;
}

bool TerminalDesktop::openPath(const QString& path)
{
    openedPaths << path;
    return true;
}

bool TerminalDesktop::openUrl(const QUrl&)
{
    return false;
}

bool TerminalDesktop::startProgram(const QString&)
{
    return false;
}

void TerminalDesktop::pause(std::chrono::milliseconds) {}

void TerminalDesktop::showResult(const QString&) {}

void TerminalDesktop::status(const QString& line)
{
    lastStatus = line;
}

void TerminalDesktop::beginProgress(const QString&, int) {}

bool TerminalDesktop::stepProgress(int, const QString&)
{
    return true;
}

void TerminalDesktop::endProgress() {}

void TerminalDesktop::minimizeWorkbench() {}

void TerminalDesktop::restoreWorkbench() {}

} // namespace qm::app
