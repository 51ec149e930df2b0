// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/desktop.h"
#include "settings/settings.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace qm {
class FolderMemory;
} // namespace qm

namespace qm::app {

// The real desktop: Qt's dialogs and message boxes, the shell through QDesktopServices and
// QProcess, pauses that keep the window painted.
class QtDesktop : public Desktop
{
public:
    using StatusSink = std::function<void(const QString& line)>;
    // Shown during a pause and a transfer: what is awaited, done and total (total 0: unknown).
    using BusySink = std::function<void(const QString& what, int done, int total)>;
    // Opens the settings dialog at a setting; true when the user saved.
    using SettingsEditor = std::function<bool(const QString& name)>;
    // Shows a saved result beside the current picture.
    using ResultSink = std::function<void(const QString& path)>;

    QtDesktop(QWidget* mainWindow, StatusSink status, BusySink busy);
    ~QtDesktop() override;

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
    void showResult(const QString& path) override;
    void status(const QString& line) override;
    void showBusy(const QString& what, int done, int total) override;
    void beginProgress(const QString& title, int total) override;
    bool stepProgress(int done, const QString& label) override;
    void endProgress() override;
    void minimizeWorkbench() override;
    void restoreWorkbench() override;

    // The window dialogs belong to, and that leaves the screen for a capture.
    void setWindow(QWidget* window) { window_ = window; }
    // Without one, offerSettings() is a plain message.
    void setSettingsEditor(SettingsEditor editor) { settingsEditor_ = std::move(editor); }
    // Without one, dialogs open where the platform chooses. The memory outlives this desktop.
    void setFolderMemory(FolderMemory* memory) { folders_ = memory; }
    void setResultSink(ResultSink sink) { result_ = std::move(sink); }
    // Whose keys and secrets no box ever shows.
    void setMasking(const Settings* settings) { masking_ = settings; }

private:
    QWidget* dialogParent() const;
    QString startFolder(DialogKind kind) const;

    QPointer<QWidget> window_;
    StatusSink status_;
    BusySink busy_;
    SettingsEditor settingsEditor_;
    FolderMemory* folders_ = nullptr;
    const Settings* masking_ = nullptr;
    ResultSink result_;
    QString progressTitle_;
    int progressTotal_ = 0;
};

// The box for a settings file the program refuses at start-up, before any window: it says why
// and where, then the program ends.
void refuseAtStart(const QString& reason);

} // namespace qm::app
