// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/desktop.h"
#include "run/workbench.h"

#include <QStringList>
#include <chrono>
#include <vector>

namespace qm::test {

// A person who answers dialogs from a script and a shell that records what it was asked to do.
// Every call lands in log(), in order, as one line ("save-dialog cat-x.png", "pause 1000", ...).
class ScriptedDesktop : public Desktop
{
public:
    // Answers in order; when a queue is empty the dialog is cancelled.
    QStringList openAnswers;
    QStringList saveAnswers; // the name "typed"; the dialog's default suffix is applied
    QStringList folderAnswers;
    int stopProgressAt = -1; // stepProgress answers false once done reaches this
    bool shellSucceeds = true;

    struct Message
    {
        QString title;
        QString text;
        QString details; // what a box folds under "显示详细信息"
    };

    std::vector<SaveDialog> saveDialogs;
    QStringList openTitles;
    QStringList folderTitles;
    std::vector<DialogKind> openKinds;
    std::vector<DialogKind> folderKinds;
    std::vector<Message> messages;
    QStringList openedPaths;
    QStringList openedUrls;
    QStringList startedPrograms;
    std::vector<std::chrono::milliseconds> pauses;
    QStringList statuses;
    QStringList busyLines; // "what done/total" as showBusy() reported it; "" when cleared
    QStringList shownResults;
    // A hook run when a result is shown in the preview (a window under test shows it).
    std::function<void(const QString& path)> onShowResult;
    QStringList progressLabels;
    int minimized = 0;
    int restored = 0;

    const QStringList& log() const { return log_; }
    // A hook run at every pause (tests change files or servers "while the user waits").
    std::function<void(std::chrono::milliseconds)> onPause;
    // A hook run when a message box is shown.
    std::function<void(const Message&)> onMessage;
    // The person pressing "去设置" in a message about a setting: the hook edits the settings and
    // returns whether they were saved. Without one, the box is only read.
    std::function<bool(const QString& name)> onOfferSettings;
    QStringList offeredSettings;
    // The person's answer where the message also offers "本地处理"; without one it is only read.
    std::function<SettingsOffer(const QString& name)> onOfferLocal;
    QStringList offeredLocal; // the settings named by those messages

    QString openFile(DialogKind kind, const QString& title) override;
    QString saveFile(const SaveDialog& dialog) override;
    QString chooseFolder(DialogKind kind, const QString& title) override;
    void message(const QString& title, const QString& text) override;
    void messageWithDetails(const QString& title, const QString& text,
                            const QString& details) override;
    bool offerSettings(const QString& title, const QString& text, const QString& name,
                       const QString& details = {}) override;
    SettingsOffer offerSettingsOrLocal(const QString& title, const QString& text,
                                       const QString& name, const QString& details = {}) override;
    bool openPath(const QString& path) override;
    bool openUrl(const QUrl& address) override;
    bool startProgram(const QString& program) override;
    void pause(std::chrono::milliseconds duration) override;
    bool pausesForReal() const override { return false; }
    void showResult(const QString& path) override;
    void status(const QString& line) override;
    void showBusy(const QString& what, int done, int total) override;
    void beginProgress(const QString& title, int total) override;
    bool stepProgress(int done, const QString& label) override;
    void endProgress() override;
    void minimizeWorkbench() override;
    void restoreWorkbench() override;

private:
    QStringList log_;
};

// Records the diagnostic lines instead of printing them.
class RecordingConsole : public Console
{
public:
    QStringList outLines;
    QStringList errLines;
    void out(const QString& line) override { outLines << line; }
    void err(const QString& line) override { errLines << line; }
};

} // namespace qm::test
