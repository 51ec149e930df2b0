// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/control_table.h"
#include "workbench/configuration.h"
#include "workbench/folder_memory.h"
#include "workbench/workbench.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;

namespace qm::app {

class ComparisonView;
class StyleSpinBox;

// txmh: the panel of 47 controls built from the control table, the preview, the status line,
// and the dispatcher that runs one handler at a time.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // desktop and console default to the real ones; tests pass scripted ones.
    MainWindow(const Settings& settings, net::HttpClient& http, Desktop* desktop = nullptr,
               Console* console = nullptr);
    ~MainWindow() override;

    Workbench& workbench() { return *wb_; }
    // Runs the handler of that name as a button press would.
    void run(const QString& handler);
    bool isBusy() const { return busy_; }

    QWidget* panel() const { return panel_; }
    QGridLayout* grid() const { return grid_; }
    QLabel* preview() const { return preview_; }
    // The current picture beside the result saved last; null until a result is shown.
    ComparisonView* comparison() const { return comparison_; }
    QLabel* statusLine() const { return status_; }
    // The note beside the window that shows a status line too long for it; null until needed.
    QLabel* statusNote() const { return note_; }
    StyleSpinBox* styleSpin() const { return spin_; }
    QLineEdit* entryField(Entry entry) const;

    // The settings dialog, from Ctrl+, and from the "去设置" button of a message about a missing
    // setting. settings must be the object the window was built with.
    void enableSettings(Settings& settings, Configuration& configuration);
    // Opens the dialog at a setting (empty: at the top); true when the user saved.
    bool openSettings(const QString& name = {});

    // The two size modes.
    void jietumode();
    void meitumode();
    void selectpic();
    // The rest of a choice, for a path from the dialog, a drop or a paste.
    void choosePicture(const QString& path);
    // The picture named on the command line, chosen as 选择图片 would; empty text: none.
    void chooseAtStart(const QString& path);
    // Ctrl+V: a picture on the clipboard (or a copied picture file) becomes the current picture.
    void pastePicture();
    // An effect's saved result beside the current picture, until the next choice.
    void showComparison(const QString& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanel();
    void dispatch(const QString& label, const std::function<void()>& action);
    void showPreview();
    void setStatus(const QString& line);
    bool statusIsCut() const;
    void showNoteIfCut();
    void showNote();
    void showBusy(const QString& what, int done, int total);

    std::unique_ptr<FolderMemory> folders_;
    std::unique_ptr<Desktop> ownDesktop_;
    std::unique_ptr<Console> ownConsole_;
    std::unique_ptr<EntryFields> entries_;
    std::unique_ptr<Workbench> wb_;
    HandlerTable handlers_;
    QHash<QString, QString> labels_; // handler -> button label, for status lines
    QHash<int, QLineEdit*> entryFields_;

    QWidget* panel_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* preview_ = nullptr;
    ComparisonView* comparison_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* note_ = nullptr;
    QTimer* noteTimer_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    StyleSpinBox* spin_ = nullptr;
    Settings* editableSettings_ = nullptr;
    Configuration* configuration_ = nullptr;
    net::HttpClient& http_;
    bool busy_ = false;
    bool statusTouched_ = false;
};

} // namespace qm::app
