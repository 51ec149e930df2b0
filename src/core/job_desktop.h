// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/desktop.h"
#include "settings/settings.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

namespace qm::core {

// The desktop a run off the window's thread is given: it asks nothing (dialogs and boxes belong
// before and after a run), the settings offer and the shell calls are handed to the window's own
// desktop on the window's thread while the run waits; lines and progress go there without
// waiting. Once the run is stopped, nothing more reaches the person: the next call ends the run
// as stopped, so no request follows and nothing is saved.
// Pauses are waited out on the run's thread, a stop cutting them short.
class JobDesktop : public Desktop
{
public:
    // window: an object of the window's thread to run calls on. settings: the run's copy of the
    // settings, brought up to date from live whenever the person saved the settings dialog.
    JobDesktop(Desktop& target, QObject& window, const std::atomic<bool>& stop, QString label,
               Settings& settings, const Settings& live);

    QString openFile(DialogKind kind, const QString& title) override;
    QString saveFile(const SaveDialog& dialog) override;
    QString chooseFolder(DialogKind kind, const QString& title) override;
    void message(const QString& title, const QString& text) override;
    void messageWithDetails(const QString& title, const QString& text,
                            const QString& details) override;
    bool offerSettings(const QString& title, const QString& text, const QString& name,
                       const QString& details) override;
    SettingsOffer offerSettingsOrLocal(const QString& title, const QString& text,
                                       const QString& name, const QString& details) override;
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

private:
    // Throws the stop as the run's failure once it was asked for.
    void checkStop() const;
    // On the window's thread, waiting for it to return; a stop before or after ends the run.
    void onWindow(const std::function<void()>& call);
    // The same without the stop's checks: the progress calls never throw, since they are made
    // from inside the job runner, which must see a stop as stepProgress's false.
    void waitFor(const std::function<void()>& call);
    // On the window's thread, without waiting.
    void post(std::function<void()> call);
    void refreshSettings();

    Desktop& target_;
    QObject& window_;
    const std::atomic<bool>& stop_;
    QString label_;
    Settings& settings_;
    const Settings& live_;
};

} // namespace qm::core
