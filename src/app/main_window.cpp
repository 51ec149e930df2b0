// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/program.h"
#include "app/settings_dialog.h"
#include "app/style_spin_box.h"
#include "app/window_icon.h"
#include "core/catalogue.h"
#include "failures/failure.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace qm::app {

namespace {

// Entry texts read straight from the fields: what the user sees is what handlers get.
class WidgetEntries : public EntryFields
{
public:
    explicit WidgetEntries(const QHash<int, QLineEdit*>& fields) : fields_(fields) {}
    QString text(Entry entry) const override { return fields_.value(int(entry))->text(); }
    void setText(Entry entry, const QString& text) override
    {
        fields_.value(int(entry))->setText(text);
    }

private:
    const QHash<int, QLineEdit*>& fields_;
};

int pixelsForChars(const QWidget* w, int chars)
{
    // Widths are given in average characters of the control's font, plus its frame.
    return w->fontMetrics().averageCharWidth() * chars + 12;
}

constexpr int kNoteWidth = 420;
constexpr int kNoteMilliseconds = 10000;
constexpr int kLongestCloseMilliseconds = 1500;

} // namespace

MainWindow::MainWindow(Program& program) : MainWindow(program.session())
{
    program.setWindow(this);
}

MainWindow::MainWindow(core::Session& session)
    : session_(session), programEnd_([] {
          std::fflush(nullptr);
          std::_Exit(0);
      })
{
    setObjectName(QStringLiteral("txmh"));
    setWindowTitle(QStringLiteral("图像美化 " QUILLMERE_VERSION " Quillmere"));
    setWindowIcon(loadWindowIcon(QDir::current(), QDir(QCoreApplication::applicationDirPath())));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusLine"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->installEventFilter(this); // a click shows the whole line where it does not fit
    busyBar_ = new QProgressBar(this);
    busyBar_->setMinimumWidth(260);
    busyBar_->setMaximumWidth(320);
    busyBar_->setTextVisible(true);
    busyBar_->hide();
    waiting_ = new QLabel(this);
    waiting_->setObjectName(QStringLiteral("waitingLine"));
    waiting_->hide();
    stop_ = new QPushButton(QStringLiteral("停止"), this);
    stop_->setObjectName(QStringLiteral("stopButton"));
    stop_->setToolTip(QStringLiteral("停止正在运行的操作（Esc）"));
    stop_->hide();
    connect(stop_, &QPushButton::clicked, this, [this] { session_.stop(); });
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(waiting_);
    statusBar()->addPermanentWidget(busyBar_);
    statusBar()->addPermanentWidget(stop_);

    // The panel is laid out at its own size from the window's top-left corner; a small window
    // shows only that corner, as the modes intend, instead of forcing its minimum size.
    panel_ = new QWidget(central);
    panel_->setObjectName(QStringLiteral("panel"));
    buildPanel();

    entries_ = std::make_unique<WidgetEntries>(entryFields_);
    session_.lendEntries(entries_.get());
    session_.setView(this);
    // The window's own operations: the catalogue lists them, the window does them.
    session_.bind(QStringLiteral("selectpic"), [this](Workbench&) { choosePicture(); });
    session_.bind(QStringLiteral("jietumode"), [this](Workbench&) { enterScreenshotMode(); });
    session_.bind(QStringLiteral("meitumode"), [this](Workbench&) { enterBeautifyMode(); });
    session_.bind(QStringLiteral("pastePicture"), [this](Workbench&) { pasteClipboard(); });

    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] { run(QStringLiteral("selectpic")); });
    // An entry field with the focus keeps Ctrl+V for its text (it claims the key first).
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    connect(paste, &QShortcut::activated, this, [this] { run(QStringLiteral("pastePicture")); });
    // Escape stops the run; the dialogs and boxes a run shows take their own Escape first.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { session_.stop(); });
    setAcceptDrops(true);
    status_->setAccessibleName(QStringLiteral("状态栏"));
    busyBar_->setAccessibleName(QStringLiteral("进度"));
    waiting_->setAccessibleName(QStringLiteral("等待运行"));
    stop_->setAccessibleName(QStringLiteral("停止"));

    resize(160, 100);
    move(250, 100);
}

MainWindow::~MainWindow()
{
    session_.setView(nullptr);
    session_.lendEntries(nullptr);
}

void MainWindow::enableSettings(Settings& settings, Configuration& configuration)
{
    editableSettings_ = &settings;
    configuration_ = &configuration;
    // Once, at start: the next start finds the file already mended and says nothing.
    if (!configuration.startNotice().isEmpty()) {
        setStatus(configuration.startNotice());
    }
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    connect(shortcut, &QShortcut::activated, this, [this] { openSettings(); });
}

bool MainWindow::openSettings(const QString& name)
{
    if (!editableSettings_ || !configuration_) {
        return false;
    }
    SettingsDialog dialog(*editableSettings_, *configuration_, workbench().http, this);
    dialog.focusSetting(name.isEmpty() ? QStringLiteral("bdhost") : name);
    const bool saved = dialog.exec() == QDialog::Accepted;
    if (saved && !isBusy()) {
        setStatus(QStringLiteral("设置已保存"));
    }
    return saved;
}

void MainWindow::buildPanel()
{
    grid_ = new QGridLayout(panel_);
    grid_->setSpacing(0);
    grid_->setContentsMargins(0, 0, 0, 0);
    for (const core::Control& row : core::panel()) {
        QWidget* w = nullptr;
        switch (row.kind) {
        case core::ControlKind::Button: {
            auto* b = new QPushButton(row.operation.label, panel_);
            const QString handler = row.operation.handler;
            connect(b, &QPushButton::clicked, this, [this, handler] { run(handler); });
            w = b;
            break;
        }
        case core::ControlKind::Entry: {
            auto* e = new QLineEdit(panel_);
            e->setProperty("textVariable", row.textVariable);
            entryFields_.insert(int(*row.entry), e);
            w = e;
            break;
        }
        case core::ControlKind::SpinBox:
            spin_ = new StyleSpinBox(core::rikwketc(), panel_);
            connect(spin_, &StyleSpinBox::stepped, this,
                    [this] { writeStyleName(session_.entries(), spin_->currentText()); });
            w = spin_;
            break;
        }
        w->setObjectName(row.objectName);
        w->setAccessibleName(core::accessibleNameOf(row));
        w->setProperty("widthChars", row.widthChars);
        w->setFixedWidth(pixelsForChars(w, row.widthChars));
        grid_->addWidget(w, row.row, row.column, Qt::AlignCenter);
        if (row.kind == core::ControlKind::Entry) {
            // Inserted as real text, not a hint: a handler run before any edit reads it.
            static_cast<QLineEdit*>(w)->insert(core::textOf(row));
            static_cast<QLineEdit*>(w)->setCursorPosition(0);
        }
    }
    panel_->adjustSize();
}

QLineEdit* MainWindow::entryField(Entry entry) const
{
    return entryFields_.value(int(entry));
}

bool MainWindow::statusIsCut() const
{
    return status_->fontMetrics().horizontalAdvance(status_->text()) > status_->width();
}

void MainWindow::showNoteIfCut()
{
    if (statusIsCut()) {
        showNote();
    }
}

void MainWindow::showNote()
{
    // A note beside the window, not a bigger window: the modes own the window's geometry.
    if (!note_) {
        note_ = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        note_->setObjectName(QStringLiteral("statusNote"));
        note_->setWordWrap(true);
        note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        note_->setMargin(8);
        note_->setFixedWidth(kNoteWidth);
        note_->setAutoFillBackground(true);
        noteTimer_ = new QTimer(this);
        noteTimer_->setSingleShot(true);
        connect(noteTimer_, &QTimer::timeout, note_, &QWidget::hide);
    }
    note_->setText(status_->text());
    note_->adjustSize();
    const QRect frame = frameGeometry();
    QPoint at(frame.right() + 8, frame.top());
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        if (at.x() + note_->width() > room.right()) {
            at.setX(std::max(room.left(), frame.left() - note_->width() - 8));
        }
        at.setY(
            std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - note_->height())));
    }
    note_->move(at);
    note_->show();
    noteTimer_->start(kNoteMilliseconds);
}

void MainWindow::showStatus(const QString& line)
{
    status_->setText(line);
    status_->setToolTip(line); // the whole line on hover, however narrow the window
}

void MainWindow::runStarted()
{
    // The busy cursor says a run goes on; the window still takes every click and key.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    stop_->show();
}

void MainWindow::runEnded()
{
    QApplication::restoreOverrideCursor();
    stop_->hide();
    if (closing_) {
        // The window is already hidden, so closing it no longer counts as the last window
        // closing: the program is told to end itself.
        closing_ = false;
        close();
        QCoreApplication::quit();
    }
}

void MainWindow::showWaiting(const QStringList& labels)
{
    waiting_->setText(QStringLiteral("等待：%1").arg(labels.join(QStringLiteral("、"))));
    waiting_->setVisible(!labels.isEmpty());
}

void MainWindow::showBusy(const QString& what, int done, int total)
{
    if (what.isEmpty()) {
        busyBar_->hide();
        return;
    }
    busyBar_->setRange(0, total); // total 0: an indeterminate bar
    busyBar_->setValue(std::min(done, std::max(total, 0)));
    busyBar_->setFormat(what);
    busyBar_->show();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == status_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && statusIsCut()) {
        showNote();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (isBusy()) {
        // Closing stops the run and forgets what waits; the program ends once the run has left
        // its current step, which writes nothing after a stop.
        closing_ = true;
        session_.stopAll();
        hide();
        event->ignore();
        // A step that cannot be cut short (a network on this computer) is not waited for: by then
        // the run has nothing left to write, and the program ends without it.
        QTimer::singleShot(kLongestCloseMilliseconds, this, [this] {
            if (isBusy()) {
                programEnd_();
            }
        });
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::chooseAtStart(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    // Through the dispatcher, so that a file that cannot be read is reported as after a press.
    session_.dispatch(core::operationNamed(QStringLiteral("selectpic"))->label,
                      [this, path] { choosePicture(path); });
}

void MainWindow::enterScreenshotMode()
{
    resize(160, 100);
    move(180, 100);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
}

void MainWindow::enterBeautifyMode()
{
    resize(1400, 757);
    move(180, 100);
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
    QCoreApplication::processEvents();
}

} // namespace qm::app
