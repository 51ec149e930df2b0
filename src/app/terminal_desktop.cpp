// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/terminal_desktop.h"

#include "settings/secret_mask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace qm::app {

// Nobody answers a dialog here: the arguments answered the run's questions before it started.
QString TerminalDesktop::openFile(DialogKind, const QString&)
{
    return {};
}

QString TerminalDesktop::saveFile(const SaveDialog&)
{
    return {};
}

QString TerminalDesktop::chooseFolder(DialogKind, const QString&)
{
    return {};
}

void TerminalDesktop::message(const QString& title, const QString& text)
{
    if (!saysMessages) {
        return;
    }
    Console().err(withoutSecrets(QStringLiteral("%1：%2").arg(title, text), settings));
}

bool TerminalDesktop::offerSettings(const QString&, const QString&, const QString&,
                                    const QString& details)
{
    // Nobody can press "去设置" here, so the operation fails, and its failure line carries the
    // box's sentence; these lines follow it. A script's author also needs the names the window
    // folds under details.
    settingsDetails_ =
        QStringList{QStringLiteral("（在窗口里按 Ctrl+, 打开设置，或用环境变量给出）")};
    if (!details.isEmpty()) {
        settingsDetails_ << details.split(QLatin1Char('\n'));
    }
    return false;
}

QStringList TerminalDesktop::takeSettingsDetails()
{
    return std::exchange(settingsDetails_, {});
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

void TerminalBar::show(int done, const QString& name)
{
    if (total_ < 2) {
        return;
    }
    constexpr int kWidth = 30;
    const int filled = kWidth * done / total_;
    const QString line =
        QStringLiteral("[%1%2] %3/%4 %5")
            .arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char('-')))
            .arg(done)
            .arg(total_)
            .arg(name.left(40));
    std::fputs((QLatin1Char('\r') + line.leftJustified(width_)).toUtf8().constData(), stderr);
    std::fflush(stderr);
    width_ = std::max(width_, int(line.size()));
}

void TerminalBar::clear()
{
    if (width_ > 0) {
        std::fputs((QLatin1Char('\r') + QString(width_, QLatin1Char(' ')) + QLatin1Char('\r'))
                       .toUtf8()
                       .constData(),
                   stderr);
        std::fflush(stderr);
    }
}

void TerminalDesktop::showResult(const QString&) {}

// The lines printed come from each run's outcome and failure, not from the status line.
void TerminalDesktop::status(const QString&) {}

void TerminalDesktop::beginProgress(const QString&, int total)
{
    if (drawsProgress) {
        bar_.emplace(total);
    }
}

bool TerminalDesktop::stepProgress(int done, const QString&)
{
    if (bar_) {
        bar_->show(done, {});
    }
    return true;
}

void TerminalDesktop::endProgress()
{
    if (bar_) {
        bar_->clear();
        bar_.reset();
    }
}

void TerminalDesktop::minimizeWorkbench() {}

void TerminalDesktop::restoreWorkbench() {}

} // namespace qm::app
