// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/result_file.h"
#include "run/desktop.h"
#include "run/workbench.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qm::app {

// A bar on standard error while several files are worked through; results stay on their own
// lines on standard output.
class TerminalBar
{
public:
    explicit TerminalBar(int total) : total_(total) {}
    void show(int done, const QString& name);
    void clear();

private:
    int total_;
    int width_ = 0;
};

// The desktop of a run from the command line. Its questions were answered by the arguments
// before it started (ArgumentAnswers), so no dialog is answered here; results are recorded
// instead of opened, no program is started and nobody waits for pauses that only let a person
// watch. The waits before a request is sent again do wait, counting down on standard error.
class TerminalDesktop : public Desktop
{
public:
    QStringList openedPaths;            // what the window would have opened
    const Settings* settings = nullptr; // whose keys are masked in what is printed
    bool drawsProgress = false; // a run's own progress as a bar (a run of its own, not a file's)
    // Message boxes on standard error. A tool's boxes only introduce a dialog its operands answer
    // or repeat what its lines say, so a tool's run leaves them out.
    bool saysMessages = true;

    // The lines that follow a failure's sentence when the settings were offered: where the keys
    // go and which ones lack. Empty when none were offered since the last call.
    QStringList takeSettingsDetails();

    QString openFile(DialogKind kind, const QString& title) override;
    QString saveFile(const SaveDialog& dialog) override;
    QString chooseFolder(DialogKind kind, const QString& title) override;
    void message(const QString& title, const QString& text) override;
    bool offerSettings(const QString& title, const QString& text, const QString& name,
                       const QString& details = {}) override;
    bool openPath(const QString& path) override;
    bool openUrl(const QUrl& address) override;
    bool startProgram(const QString& program) override;
    void pause(std::chrono::milliseconds duration) override;
    void waitToRetry(const QString& what, int seconds) override;
    void showResult(const QString& path) override;
    void status(const QString& line) override;
    void beginProgress(const QString& title, int total) override;
    bool stepProgress(int done, const QString& label) override;
    void endProgress() override;
    void minimizeWorkbench() override;
    void restoreWorkbench() override;

private:
    std::optional<TerminalBar> bar_;
    QStringList settingsDetails_;
};

// Handlers' diagnostic lines go to standard error, so standard output holds the results alone.
class TerminalConsole : public Console
{
public:
    void out(const QString& line) override
    {
        if (saysDiagnostics) {
            err(line);
        }
    }
    bool saysDiagnostics = true;
};

} // namespace qm::app
