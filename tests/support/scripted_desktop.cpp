// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_desktop.h"

namespace qm::test {

namespace {
QString takeFirstOrEmpty(QStringList& queue)
{
    return queue.isEmpty() ? QString() : queue.takeFirst();
}
} // namespace

QString ScriptedDesktop::openFile(DialogKind kind, const QString& title)
{
    openTitles << title;
    openKinds.push_back(kind);
    const QString answer = takeFirstOrEmpty(openAnswers);
    log_ << QStringLiteral("open-dialog %1").arg(answer);
    return answer;
}

QString ScriptedDesktop::saveFile(const SaveDialog& dialog)
{
    saveDialogs.push_back(dialog);
    QString answer = takeFirstOrEmpty(saveAnswers);
    if (!answer.isEmpty()) {
        answer = withDefaultSuffix(answer, dialog.defaultSuffix);
    }
    log_ << QStringLiteral("save-dialog %1").arg(dialog.initialName);
    return answer;
}

QString ScriptedDesktop::chooseFolder(DialogKind kind, const QString& title)
{
    folderTitles << title;
    folderKinds.push_back(kind);
    const QString answer = takeFirstOrEmpty(folderAnswers);
    log_ << QStringLiteral("folder-dialog %1").arg(title);
    return answer;
}

void ScriptedDesktop::message(const QString& title, const QString& text)
{
    messages.push_back({title, text, {}});
    log_ << QStringLiteral("message %1: %2").arg(title, text);
    if (onMessage) {
        onMessage(messages.back());
    }
}

void ScriptedDesktop::messageWithDetails(const QString& title, const QString& text,
                                         const QString& details)
{
    messages.push_back({title, text, details});
    log_ << QStringLiteral("message %1: %2 [%3]").arg(title, text, details);
    if (onMessage) {
        onMessage(messages.back());
    }
}

bool ScriptedDesktop::offerSettings(const QString& title, const QString& text, const QString& name,
                                    const QString& details)
{
    if (details.isEmpty()) {
        message(title, text);
    } else {
        messageWithDetails(title, text, details);
    }
    offeredSettings << name;
    return onOfferSettings && onOfferSettings(name);
}

SettingsOffer ScriptedDesktop::offerSettingsOrLocal(const QString& title, const QString& text,
                                                    const QString& name, const QString& details)
{
    if (details.isEmpty()) {
        message(title, text);
    } else {
        messageWithDetails(title, text, details);
    }
    offeredLocal << name;
    return onOfferLocal ? onOfferLocal(name) : SettingsOffer::Dismissed;
}

bool ScriptedDesktop::openPath(const QString& path)
{
    openedPaths << path;
    log_ << QStringLiteral("open %1").arg(path);
    return shellSucceeds;
}

bool ScriptedDesktop::openUrl(const QUrl& address)
{
    openedUrls << address.toString(QUrl::FullyEncoded);
    log_ << QStringLiteral("open-url %1").arg(address.toString(QUrl::FullyEncoded));
    return shellSucceeds;
}

bool ScriptedDesktop::startProgram(const QString& program)
{
    startedPrograms << program;
    log_ << QStringLiteral("start %1").arg(program);
    return shellSucceeds;
}

void ScriptedDesktop::pause(std::chrono::milliseconds duration)
{
    pauses.push_back(duration);
    log_ << QStringLiteral("pause %1").arg(duration.count());
    if (onPause) {
        onPause(duration);
    }
}

void ScriptedDesktop::showResult(const QString& path)
{
    shownResults << path;
    if (onShowResult) {
        onShowResult(path);
    }
}

void ScriptedDesktop::status(const QString& line)
{
    statuses << line;
}

void ScriptedDesktop::showBusy(const QString& what, int done, int total)
{
    busyLines << (what.isEmpty() ? QString()
                                 : QStringLiteral("%1 %2/%3").arg(what).arg(done).arg(total));
}

void ScriptedDesktop::beginProgress(const QString& title, int total)
{
    log_ << QStringLiteral("progress-begin %1 %2").arg(title).arg(total);
}

bool ScriptedDesktop::stepProgress(int done, const QString& label)
{
    progressLabels << label;
    return stopProgressAt < 0 || done < stopProgressAt;
}

void ScriptedDesktop::endProgress()
{
    log_ << QStringLiteral("progress-end");
}

void ScriptedDesktop::minimizeWorkbench()
{
    ++minimized;
    log_ << QStringLiteral("minimize");
}

void ScriptedDesktop::restoreWorkbench()
{
    ++restored;
    log_ << QStringLiteral("restore");
}

} // namespace qm::test
