#include "app/terminal_desktop.h"

#include "workbench/secret_mask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

namespace qm::app {

QString TerminalDesktop::openFile(DialogKind, const QString&)
{
    return {};
}

QString TerminalDesktop::saveFile(const SaveDialog& dialog)
{
    // A script chose the folder, not the name: an earlier result is kept, never replaced, and a
    // run writing into the same folder at the same moment claims a name of its own.
    claims.push_back(claimFreeName(
        QDir(outputFolder).filePath(withDefaultSuffix(dialog.initialName, dialog.defaultSuffix))));
    return claims.back().path;
}

void TerminalDesktop::releaseEmptyClaims()
{
    for (const WrittenResult& claim : claims) {
        if (QFileInfo(claim.path).size() == 0) {
            QFile::remove(claim.path);
        }
    }
    claims.clear();
}

QString TerminalDesktop::chooseFolder(DialogKind, const QString&)
{
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

void TerminalDesktop::message(const QString& title, const QString& text)
{
    Console().err(withoutSecrets(QStringLiteral("%1：%2").arg(title, text), settings));
}

bool TerminalDesktop::offerSettings(const QString& title, const QString& text, const QString&)
{
    message(title, text);
    Console().err(
        QStringLiteral("（在窗口里按 Ctrl+, 打开设置，或用 QUILLMERE_<设置名> 环境变量）"));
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

// The window's pauses let a person see a result before it opens; nobody watches here.
void TerminalDesktop::pause(std::chrono::milliseconds) {}

void TerminalDesktop::waitToRetry(const QString& what, int seconds)
{
    int width = 0;
    for (int left = seconds; left > 0; --left) {
        const QString line = withoutSecrets(retryCountdown(what, left), settings);
        std::fputs((QLatin1Char('\r') + line.leftJustified(width)).toUtf8().constData(), stderr);
        std::fflush(stderr);
        width = std::max(width, int(line.size()));
        QThread::msleep(1000);
    }
    std::fputs("\n", stderr);
    std::fflush(stderr);
}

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
