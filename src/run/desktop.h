// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/dialog_kind.h"

#include <QString>
#include <QUrl>
#include <chrono>

namespace qm {

struct SaveDialog
{
    DialogKind kind = DialogKind::Result;
    QString title;
    QString initialName;
    QString defaultSuffix; // without the dot, e.g. "png"; appended to a typed name without one
    QString filter;        // e.g. "JPG files (*.jpg)"; empty: any file
};

// The answers to a message about a missing setting that also offers to work locally.
enum class SettingsOffer { Dismissed, Saved, Local };

// What a run may do while it goes, from whatever thread it runs on: lines and progress for the
// person, fixed pauses, the shell, a result shown beside the picture, the window leaving the
// screen for a capture. It asks nothing: questions belong before a run (its asks) and boxes after
// it (its outcome's), so a run's code is given this and cannot open a dialog.
class RunSink
{
public:
    virtual ~RunSink() = default;

    // The shell: open a file or folder with its default application, an address in the browser,
    // start a program without waiting. False when the shell refused.
    virtual bool openPath(const QString& path) = 0;
    virtual bool openUrl(const QUrl& address) = 0;
    virtual bool startProgram(const QString& program) = 0;

    // A fixed wait that keeps the window painted (with a countdown when long) and takes no input.
    virtual void pause(std::chrono::milliseconds duration) = 0;
    // False for a desktop whose pauses only stand for what a person would watch (a script): a
    // run off the window's thread then hands its pauses over instead of waiting them out.
    virtual bool pausesForReal() const { return true; }
    // The wait before a request is sent again, counting down what is being waited for ("…，3 秒
    // 后再试…"). By default second by second on the status line with pause(); a desktop whose
    // pauses only stand for what a person would watch must still wait here.
    virtual void waitToRetry(const QString& what, int seconds);

    // A saved result shown beside the current picture in the preview, to compare the two.
    virtual void showResult(const QString& path) = 0;

    // The status line at the bottom of the main window.
    virtual void status(const QString& line) = 0;
    // Beside the status line while something is awaited (a transfer): what, done and total
    // (total 0: unknown). Empty what: nothing is awaited any more. By default nobody watches.
    virtual void showBusy(const QString& what, int done, int total);

    // Progress of a long batch. step() returns false once the user asked to stop.
    virtual void beginProgress(const QString& title, int total) = 0;
    virtual bool stepProgress(int done, const QString& label) = 0;
    virtual void endProgress() = 0;

    // The main window leaves the screen for a capture and comes back after it.
    virtual void minimizeWorkbench() = 0;
    virtual void restoreWorkbench() = 0;
};

// What a person sees and does, behind one door: the run's sink and the questions and boxes
// around a run. QtDesktop is the real one; tests script answers and record every call.
class Desktop : public RunSink
{
public:
    // Dialogs return empty text when cancelled.
    virtual QString openFile(DialogKind kind, const QString& title = {}) = 0;
    virtual QString saveFile(const SaveDialog& dialog) = 0;
    virtual QString chooseFolder(DialogKind kind, const QString& title = {}) = 0;
    virtual void message(const QString& title, const QString& text) = 0;
    // A box with a short text and a long part folded under "显示详细信息" (one line per item).
    virtual void messageWithDetails(const QString& title, const QString& text,
                                    const QString& details);
    // A message about a missing or bad setting, with a button "去设置" that opens the settings
    // dialog at that setting. True when the user went there and saved. details: the settings'
    // own names, folded away like messageWithDetails() (empty: none).
    virtual bool offerSettings(const QString& title, const QString& text, const QString& name,
                               const QString& details = {}) = 0;
    // The same message with a third button "本地处理", for an operation that has a local form.
    // Without an override the third button is not offered.
    virtual SettingsOffer offerSettingsOrLocal(const QString& title, const QString& text,
                                               const QString& name, const QString& details = {});
};

// Closes a progress display on every way out of a scope.
class ProgressScope
{
public:
    ProgressScope(RunSink& sink, const QString& title, int total);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    bool step(int done, const QString& label) { return sink_.stepProgress(done, label); }

private:
    RunSink& sink_;
};

// One line of the countdown before a request is sent again.
QString retryCountdown(const QString& what, int secondsLeft);

// What a save dialog returns for a typed name: the default suffix is added when the name's
// file part has no extension of its own.
QString withDefaultSuffix(const QString& path, const QString& defaultSuffix);

} // namespace qm
