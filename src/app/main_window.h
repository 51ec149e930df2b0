// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/session.h"
#include "run/entry_fields.h"
#include "run/workbench.h"
#include "settings/configuration.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qm::app {

class ComparisonView;
class Program;
class StyleSpinBox;

// txmh: the panel of 47 controls built from the catalogue, the preview and the status line: a
// view of the session, which runs what the controls ask for.
class MainWindow : public QMainWindow, public core::View
{
    Q_OBJECT
public:
    // The program as a person starts it: its desktop's dialogs belong to this window.
    explicit MainWindow(Program& program);
    // A session of the caller's (tests pass one over a scripted desktop).
    explicit MainWindow(core::Session& session);
    ~MainWindow() override;

    Workbench& workbench() { return session_.workbench(); }
    // Presses the button of that name: its run goes off the window's thread, or waits its turn.
    void run(const QString& handler) { session_.press(handler); }
    bool isBusy() const { return session_.isBusy(); }

    QWidget* panel() const { return panel_; }
    QGridLayout* grid() const { return grid_; }
    QLabel* preview() const { return preview_; }
    // The current picture beside the result saved last; null until a result is shown.
    ComparisonView* comparison() const { return comparison_; }
    QLabel* statusLine() const { return status_; }
    // What waits for the run to end; hidden while nothing does.
    QLabel* waitingLine() const { return waiting_; }
    // 停止, beside the progress while a run goes.
    QPushButton* stopButton() const { return stop_; }
    // The note beside the window that shows a status line too long for it; null until needed.
    QLabel* statusNote() const { return note_; }
    StyleSpinBox* styleSpin() const { return spin_; }
    QLineEdit* entryField(Entry entry) const;

    // The settings dialog, from Ctrl+, and from the "去设置" button of a message about a missing
    // setting. settings must be the object the window was built with.
    void enableSettings(Settings& settings, Configuration& configuration);
    // Opens the dialog at a setting (empty: at the top); true when the user saved.
    bool openSettings(const QString& name = {});

    // What ends the program when the window was closed during a run that did not stop in time
    // (by default at once, without waiting for the run's current step).
    void setProgramEnd(std::function<void()> end) { programEnd_ = std::move(end); }

    // The two size modes.
    void enterScreenshotMode();
    void enterBeautifyMode();
    void choosePicture();
    // The rest of a choice, for a path from the dialog, a drop or a paste.
    void choosePicture(const QString& path);
    // The picture named on the command line, chosen as 选择图片 would; empty text: none.
    void chooseAtStart(const QString& path);
    // Ctrl+V: a picture on the clipboard (or a copied picture file) becomes the current picture.
    void pasteClipboard();
    // An effect's saved result beside the current picture, until the next choice.
    void showComparison(const QString& result);

    // What the session shows here.
    void showStatus(const QString& line) override;
    void showFailure() override { showNoteIfCut(); }
    void runStarted() override;
    void runEnded() override;
    void showBusy(const QString& what, int done, int total) override;
    void showWaiting(const QStringList& labels) override;
    void showResult(const QString& path) override { showComparison(path); }
    bool editSettings(const QString& name) override { return openSettings(name); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanel();
    void showPreview();
    void setStatus(const QString& line) { session_.status(line); }
    bool statusIsCut() const;
    void showNoteIfCut();
    void showNote();

    core::Session& session_;
    std::unique_ptr<EntryFields> entries_;
    QHash<int, QLineEdit*> entryFields_;

    QWidget* panel_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* preview_ = nullptr;
    ComparisonView* comparison_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* note_ = nullptr;
    QTimer* noteTimer_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QLabel* waiting_ = nullptr;
    QPushButton* stop_ = nullptr;
    bool closing_ = false; // closed during a run: the program ends once the run has stopped
    std::function<void()> programEnd_;
    StyleSpinBox* spin_ = nullptr;
    Settings* editableSettings_ = nullptr;
    Configuration* configuration_ = nullptr;
};

} // namespace qm::app
