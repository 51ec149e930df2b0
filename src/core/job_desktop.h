// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/desktop.h"
#include "run/stop_signal.h"

#include <QObject>
#include <QString>
#include <functional>

namespace qm::core {

// The desktop a run off the window's thread is given: it asks nothing (dialogs, boxes and the
// settings offer belong before and after a run); the shell calls are handed to the window's own
// desktop on the window's thread while the run waits; lines and progress go there without
// waiting. Once the run is stopped, nothing more reaches the person: the next call ends the run
// as stopped, so no request follows and nothing is saved.
// A pause is a deadline on the run's thread that a stop ends at once; its countdown is a timer of
// the window's.
class JobDesktop : public Desktop
{
public:
    // window: an object of the window's thread to run calls on.
    JobDesktop(Desktop& target, QObject& window, const StopSignal& stop, QString label);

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

    Desktop& target_;
    QObject& window_;
    const StopSignal& stop_;
    QString label_;
};

} // namespace qm::core
