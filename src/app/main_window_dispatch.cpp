// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatcher: one handler at a time, and the status line made from what the run did.
#include "app/main_window.h"
#include "workbench/failure.h"
#include "workbench/secret_mask.h"

#include <QApplication>
#include <QLabel>
#include <optional>

namespace qm::app {

void MainWindow::run(const QString& handler)
{
    const QString label = labels_.value(handler, handler);
    const auto it = handlers_.constFind(handler);
    if (it == handlers_.constEnd()) {
        if (!busy_) {
            setStatus(QStringLiteral("“%1”还不能使用").arg(label));
        }
        return;
    }
    const Handler& h = *it;
    dispatch(label, [this, &h] { h(*wb_); });
}

void MainWindow::dispatch(const QString& label, const std::function<void()>& action)
{
    if (busy_) {
        return; // one handler at a time; input is held back meanwhile, this guards the rest
    }
    busy_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    setStatus(QStringLiteral("正在运行：%1…").arg(label));
    statusTouched_ = false;
    wb_->outcome = {};
    std::optional<QString> failure;
    QString setting;
    try {
        action();
    } catch (const Failure& f) {
        failure = f.reason();
        setting = f.setting();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("%1 遇到未知错误").arg(label);
    }
    // The line comes from what the run did: a cancelled dialog is never "完成".
    if (wb_->outcome.cancelled) {
        setStatus(cancelledLine(label, *wb_->outcome.cancelled));
    } else if (failure) {
        const QString line =
            withoutSecrets(QStringLiteral("失败：%1").arg(*failure), &wb_->settings);
        wb_->console.err(line);
        setStatus(line);
        showNoteIfCut();
        if (!setting.isEmpty()) {
            // The keys are at fault: the box's "去设置" opens the dialog at the one to check.
            wb_->desktop.offerSettings(QStringLiteral("注意"),
                                       withoutSecrets(*failure, &wb_->settings), setting);
        }
    } else if (!statusTouched_) {
        setStatus(QStringLiteral("完成：%1").arg(label));
    }
    showBusy(QString(), 0, 0);
    QApplication::restoreOverrideCursor();
    busy_ = false;
}

void MainWindow::setStatus(const QString& line)
{
    statusTouched_ = true;
    const QString shown = wb_ ? withoutSecrets(line, &wb_->settings) : line;
    status_->setText(shown);
    status_->setToolTip(shown); // the whole line on hover, however narrow the window
}

} // namespace qm::app
