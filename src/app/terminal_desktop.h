#pragma once

#include "workbench/desktop.h"
#include "workbench/workbench.h"

#include <QString>
#include <QStringList>

namespace qm::app {

// The desktop of a run from the command line: nobody answers dialogs, so a save dialog is
// answered with a free name in the output folder and the folder dialog with the folder given;
// results are recorded instead of opened, no program is started and nobody waits for pauses.
class TerminalDesktop : public Desktop
{
public:
    QString outputFolder;      // where save dialogs put their results
    QStringList folderAnswers; // answers to folder dialogs, in order
    QString savedPath;         // the last path a save dialog handed out
    QStringList openedPaths;   // what the window would have opened
    QString lastStatus;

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
    void showResult(const QString& path) override;
    void status(const QString& line) override;
    void beginProgress(const QString& title, int total) override;
    bool stepProgress(int done, const QString& label) override;
    void endProgress() override;
    void minimizeWorkbench() override;
    void restoreWorkbench() override;
};

// Handlers' diagnostic lines go to standard error, so standard output holds the results alone.
class TerminalConsole : public Console
{
public:
    void out(const QString& line) override { err(line); }
};

// A name in folder that no file has yet: "cat.png", else "cat (2).png", "cat (3).png"...
QString freeNameIn(const QString& folder, const QString& name);

} // namespace qm::app
