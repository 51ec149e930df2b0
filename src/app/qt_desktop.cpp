// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_desktop.h"

#include "run/folder_memory.h"
#include "settings/secret_mask.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace qm::app {

QtDesktop::QtDesktop(QWidget* mainWindow, StatusSink status, BusySink busy)
    : window_(mainWindow), status_(std::move(status)), busy_(std::move(busy))
{
}

QtDesktop::~QtDesktop() = default;

QWidget* QtDesktop::dialogParent() const
{
    // A dialog parented to a minimised window may stay hidden with it (during a capture).
    if (window_ && window_->isVisible() && !window_->isMinimized()) {
        return window_;
    }
    return QApplication::activeWindow();
}

QString QtDesktop::startFolder(DialogKind kind) const
{
    return folders_ ? folders_->startFolder(kind) : QString();
}

QString QtDesktop::openFile(DialogKind kind, const QString& title)
{
    QString path = QFileDialog::getOpenFileName(dialogParent(), title, startFolder(kind));
    if (folders_) {
        folders_->rememberFile(kind, path);
    }
    return path;
}

QString QtDesktop::saveFile(const SaveDialog& d)
{
    QFileDialog dialog(dialogParent(), d.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!d.filter.isEmpty()) {
        dialog.setNameFilter(d.filter);
    }
    dialog.setDefaultSuffix(d.defaultSuffix);
    const QString folder = startFolder(d.kind);
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    if (!d.initialName.isEmpty()) {
        dialog.selectFile(d.initialName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    QString path = withDefaultSuffix(dialog.selectedFiles().constFirst(), d.defaultSuffix);
    if (folders_) {
        folders_->rememberFile(d.kind, path);
    }
    return path;
}

QString QtDesktop::chooseFolder(DialogKind kind, const QString& title)
{
    // Opened inside the start folder, where the static helper would show its parent instead.
    QFileDialog dialog(dialogParent(), title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString start = startFolder(kind);
    if (!start.isEmpty()) {
        dialog.setDirectory(start);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    QString folder = dialog.selectedFiles().constFirst();
    if (folders_) {
        folders_->rememberFolder(kind, folder);
    }
    return folder;
}

void QtDesktop::message(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Information, title, withoutSecrets(text, masking_),
                    QMessageBox::Ok, dialogParent());
    box.exec();
}

namespace {

// Qt folds the details away behind its own "Show Details..." button, which our translations may
// not reach; the button's text is set by hand. Call after the box's own buttons are added.
void foldDetails(QMessageBox& box, const QString& details)
{
    if (details.isEmpty()) {
        return;
    }
    const QList<QAbstractButton*> before = box.buttons();
    box.setDetailedText(details);
    for (QAbstractButton* button : box.buttons()) {
        if (!before.contains(button)) {
            button->setText(QStringLiteral("显示详细信息"));
        }
    }
}

} // namespace

void QtDesktop::messageWithDetails(const QString& title, const QString& text,
                                   const QString& details)
{
    QMessageBox box(QMessageBox::Information, title, withoutSecrets(text, masking_),
                    QMessageBox::Ok, dialogParent());
    foldDetails(box, withoutSecrets(details, masking_));
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

bool QtDesktop::offerSettings(const QString& title, const QString& text, const QString& name,
                              const QString& details)
{
    if (!settingsEditor_) {
        messageWithDetails(title, text, details);
        return false;
    }
    QMessageBox box(QMessageBox::Information, title, withoutSecrets(text, masking_),
                    QMessageBox::NoButton, dialogParent());
    QPushButton* go = box.addButton(QStringLiteral("去设置"), QMessageBox::AcceptRole);
    // With two accepting buttons Qt picks none for Escape; Escape means "确定" here.
    box.setEscapeButton(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(go);
    foldDetails(box, withoutSecrets(details, masking_));
    box.exec();
    return box.clickedButton() == go && settingsEditor_(name);
}

SettingsOffer QtDesktop::offerSettingsOrLocal(const QString& title, const QString& text,
                                              const QString& name, const QString& details)
{
    QMessageBox box(QMessageBox::Information, title, withoutSecrets(text, masking_),
                    QMessageBox::NoButton, dialogParent());
    QPushButton* go = settingsEditor_
                          ? box.addButton(QStringLiteral("去设置"), QMessageBox::AcceptRole)
                          : nullptr;
    QPushButton* local = box.addButton(QStringLiteral("本地处理"), QMessageBox::ActionRole);
    box.setEscapeButton(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(go ? go : local);
    foldDetails(box, withoutSecrets(details, masking_));
    box.exec();
    if (box.clickedButton() == local) {
        return SettingsOffer::Local;
    }
    return go && box.clickedButton() == go && settingsEditor_(name) ? SettingsOffer::Saved
                                                                    : SettingsOffer::Dismissed;
}

bool QtDesktop::openPath(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtDesktop::openUrl(const QUrl& address)
{
    return QDesktopServices::openUrl(address);
}

bool QtDesktop::startProgram(const QString& program)
{
    return QProcess::startDetached(program, {});
}

void QtDesktop::pause(std::chrono::milliseconds duration)
{
    // The window keeps painting (the dispatcher keeps input away); long waits count down.
    const int totalSeconds = int((duration.count() + 999) / 1000);
    QEventLoop loop;
    QTimer done;
    done.setSingleShot(true);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer tick;
    int elapsed = 0;
    const bool countdown = duration >= std::chrono::seconds(2);
    if (countdown) {
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++elapsed;
            if (busy_) {
                busy_(QStringLiteral("请稍候，还剩 %1 秒").arg(std::max(0, totalSeconds - elapsed)),
                      elapsed, totalSeconds);
            }
        });
        if (busy_) {
            busy_(QStringLiteral("请稍候，还剩 %1 秒").arg(totalSeconds), 0, totalSeconds);
        }
        tick.start(1000);
    }
    done.start(int(duration.count()));
    loop.exec();
    if (countdown && busy_) {
        busy_(QString(), 0, 0);
    }
}

void QtDesktop::showResult(const QString& path)
{
    if (result_) {
        result_(path);
    }
}

void QtDesktop::status(const QString& line)
{
    if (status_) {
        status_(line);
    }
}

void QtDesktop::showBusy(const QString& what, int done, int total)
{
    if (busy_) {
        busy_(what, done, total);
    }
}

// A long job's progress is the bar beside the status line, with the window's 停止 beside it: a
// dialog would hold the window while the job runs off its thread.
void QtDesktop::beginProgress(const QString& title, int total)
{
    progressTitle_ = title;
    progressTotal_ = std::max(total, 0);
    showBusy(title, 0, progressTotal_);
}

bool QtDesktop::stepProgress(int done, const QString& label)
{
    // One job's own percentage, or a batch's items counted with the one just done.
    const QString what = label.isEmpty() || label == progressTitle_
                             ? progressTitle_ + QStringLiteral("  %p%")
                             : QStringLiteral("%1  %2 / %3  %4")
                                   .arg(progressTitle_)
                                   .arg(done)
                                   .arg(progressTotal_)
                                   .arg(label);
    showBusy(what, std::min(done, progressTotal_), progressTotal_);
    return true; // the stop is the session's: it tells the job, not this bar
}

void QtDesktop::endProgress()
{
    progressTitle_.clear();
    showBusy(QString(), 0, 0);
}

void QtDesktop::minimizeWorkbench()
{
    if (window_) {
        window_->showMinimized();
    }
}

void QtDesktop::restoreWorkbench()
{
    if (window_) {
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
    }
}

void refuseAtStart(const QString& reason)
{
    QMessageBox::critical(nullptr, QStringLiteral("设置有误"), reason);
}

} // namespace qm::app
