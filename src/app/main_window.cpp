// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/settings_dialog.h"
#include "app/style_spin_box.h"
#include "app/window_icon.h"
#include "capture/handlers.h"
#include "cloud/handlers.h"
#include "cutout/handlers.h"
#include "engine/engine_choice.h"
#include "painting/handlers.h"
#include "tools/handlers.h"
#include "workbench/failure.h"
#include "workbench/qt_desktop.h"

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

} // namespace

MainWindow::MainWindow(const Settings& settings, net::HttpClient& http, Desktop* desktop,
                       Console* console)
    : http_(http)
{
    setObjectName(QStringLiteral("txmh"));
    setWindowTitle(QStringLiteral("图像美化 1.6 Quillmere"));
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
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(busyBar_);

    if (!desktop) {
        auto qtDesktop = std::make_unique<QtDesktop>(
            this, [this](const QString& line) { setStatus(line); },
            [this](const QString& what, int done, int total) { showBusy(what, done, total); });
        folders_ = std::make_unique<FolderMemory>(settings.filePath, [this]() -> QString {
            if (!wb_ || !wb_->picture.isSet()) {
                return {};
            }
            return QFileInfo(wb_->picture.path()).absolutePath();
        });
        qtDesktop->setFolderMemory(folders_.get());
        qtDesktop->setMasking(&settings);
        qtDesktop->setResultSink([this](const QString& path) { showComparison(path); });
        ownDesktop_ = std::move(qtDesktop);
        desktop = ownDesktop_.get();
    }
    if (!console) {
        ownConsole_ = std::make_unique<Console>();
        ownConsole_->masking = &settings;
        console = ownConsole_.get();
    }

    // The panel is laid out at its own size from the window's top-left corner; a small window
    // shows only that corner, as the modes intend, instead of forcing its minimum size.
    panel_ = new QWidget(central);
    panel_->setObjectName(QStringLiteral("panel"));
    buildPanel();

    entries_ = std::make_unique<WidgetEntries>(entryFields_);
    wb_ = std::make_unique<Workbench>(
        Workbench{*desktop, settings, http, *entries_, *console, {}, {}, {}});
    http.setProgressListener([this](qint64 done, qint64 total) {
        // A finished transfer clears the bar, so a dialog that follows does not look networked.
        if (total > 0 && done >= total) {
            showBusy(QString(), 0, 0);
            return;
        }
        showBusy(QStringLiteral("正在联网…"), int(done / 1024), int(total > 0 ? total / 1024 : 0));
    });

    cloud::addHandlers(handlers_);
    painting::addHandlers(handlers_);
    cutout::addHandlers(handlers_);
    capture::addHandlers(handlers_);
    tools::addHandlers(handlers_);
    // After every feature's handlers: the choice of engine stands in front of them.
    engine::addEngineChoice(handlers_, labels_);
    handlers_.insert(QStringLiteral("selectpic"), [this](Workbench&) { selectpic(); });
    handlers_.insert(QStringLiteral("jietumode"), [this](Workbench&) { jietumode(); });
    handlers_.insert(QStringLiteral("meitumode"), [this](Workbench&) { meitumode(); });
    handlers_.insert(QStringLiteral("pastePicture"), [this](Workbench&) { pastePicture(); });
    labels_.insert(QStringLiteral("pastePicture"), QStringLiteral("粘贴图片"));

    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] { run(QStringLiteral("selectpic")); });
    // An entry field with the focus keeps Ctrl+V for its text (it claims the key first).
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    connect(paste, &QShortcut::activated, this, [this] { run(QStringLiteral("pastePicture")); });
    setAcceptDrops(true);
    status_->setAccessibleName(QStringLiteral("状态栏"));
    busyBar_->setAccessibleName(QStringLiteral("进度"));

    qApp->installEventFilter(this);
    resize(160, 100);
    move(250, 100);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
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
    if (auto* desktop = dynamic_cast<QtDesktop*>(ownDesktop_.get())) {
        desktop->setSettingsEditor([this](const QString& name) { return openSettings(name); });
    }
}

bool MainWindow::openSettings(const QString& name)
{
    if (!editableSettings_ || !configuration_) {
        return false;
    }
    SettingsDialog dialog(*editableSettings_, *configuration_, http_, this);
    dialog.focusSetting(name.isEmpty() ? QStringLiteral("bdhost") : name);
    const bool saved = dialog.exec() == QDialog::Accepted;
    if (saved && !busy_) {
        setStatus(QStringLiteral("设置已保存"));
    }
    return saved;
}

void MainWindow::buildPanel()
{
    grid_ = new QGridLayout(panel_);
    grid_->setSpacing(0);
    grid_->setContentsMargins(0, 0, 0, 0);
    for (const ControlSpec& row : controlTable()) {
        QWidget* w = nullptr;
        switch (row.kind) {
        case ControlKind::Button: {
            auto* b = new QPushButton(row.text, panel_);
            const QString handler = row.handler;
            labels_.insert(handler, row.text);
            connect(b, &QPushButton::clicked, this, [this, handler] { run(handler); });
            w = b;
            break;
        }
        case ControlKind::Entry: {
            auto* e = new QLineEdit(panel_);
            e->setProperty("textVariable", row.textVariable);
            entryFields_.insert(int(*row.entry), e);
            w = e;
            break;
        }
        case ControlKind::SpinBox:
            spin_ = new StyleSpinBox(rikwketc(), panel_);
            connect(spin_, &StyleSpinBox::stepped, this,
                    [this] { printinfostock_style(*entries_, spin_->currentText()); });
            w = spin_;
            break;
        }
        w->setObjectName(row.objectName);
        w->setAccessibleName(accessibleNameOf(row));
        w->setProperty("widthChars", row.widthChars);
        w->setFixedWidth(pixelsForChars(w, row.widthChars));
        grid_->addWidget(w, row.row, row.column, Qt::AlignCenter);
        if (row.kind == ControlKind::Entry) {
            // Inserted as real text, not a hint: a handler run before any edit reads it.
            static_cast<QLineEdit*>(w)->insert(row.text);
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
    if (watched == status_ && event->type() == QEvent::MouseButtonRelease && !busy_ &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && statusIsCut()) {
        showNote();
    }
    if (busy_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride: {
            // Held back only from this window: the dialogs and overlay a handler opens take input.
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->window() == this) {
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        event->ignore(); // a handler still runs inside this window's event loop
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::jietumode()
{
    resize(160, 100);
    move(180, 100);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
}

void MainWindow::meitumode()
{
    resize(1400, 757);
    move(180, 100);
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
    QCoreApplication::processEvents();
}

} // namespace qm::app
