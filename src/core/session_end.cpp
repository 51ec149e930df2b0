// SPDX-License-Identifier: GPL-3.0-or-later
// How a run ends, and how a press that never became a run ends: the line made from what it did.
#include "core/session.h"
#include "failures/failure.h"
#include "settings/secret_mask.h"

#include <QDir>

namespace qm::core {

RunEnd Session::end(const QString& label, const Outcome& outcome, const std::exception_ptr& thrown,
                    bool stopAsked)
{
    wb_.outcome = outcome;
    // What the run left to read comes first, then the line that says how it ended.
    showBoxes(wb_.desktop, wb_.outcome);
    RunEnd ended = conclude(label, outcome, thrown, stopAsked);
    wb_.desktop.showBusy(QString(), 0, 0);
    busy_ = false;
    if (view_) {
        view_->runEnded();
    }
    return ended;
}

RunEnd Session::conclude(const QString& label, const Outcome& outcome,
                         const std::exception_ptr& thrown, bool stopAsked)
{
    RunEnd end;
    std::optional<QString> failure;
    bool stopped = false;
    if (thrown) {
        try {
            std::rethrow_exception(thrown);
        } catch (const Failure& f) {
            failure = f.reason();
            end.setting = f.setting();
            stopped = f.kind() == Failure::Kind::Stopped;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("%1 遇到未知错误").arg(label);
        }
    }
    // Whatever a stopped run failed on afterwards (an abandoned request, a step cut short), it
    // ended because it was stopped.
    if (failure && stopAsked && !stopped) {
        stopped = true;
        failure = Failure::stopped(label, QStringLiteral("没有保存任何结果")).reason();
        end.setting.clear();
    }
    if (stopped && !outcome.written.empty()) {
        // Stopped after a file was already on disk (during the pause before it opens).
        QStringList saved;
        for (const WrittenResult& w : outcome.written) {
            saved << QDir::toNativeSeparators(w.path);
        }
        failure =
            Failure::stopped(label, QStringLiteral("已保存：%1").arg(saved.join(u'、'))).reason();
    }
    if (failure) {
        end.failure = withoutSecrets(*failure, &wb_.settings);
    }
    // The line comes from what the run did: a cancelled dialog is never "完成".
    if (outcome.cancelled) {
        end.ending = Ending::Cancelled;
        status(cancelledLine(label, *outcome.cancelled));
    } else if (stopped) {
        end.ending = Ending::Stopped;
        status(*end.failure);
    } else if (end.failure) {
        end.ending = Ending::Failed;
        // Without a view nobody watches: the caller words the failure its own way.
        if (view_) {
            const QString line =
                withoutSecrets(QStringLiteral("失败：%1").arg(*failure), &wb_.settings);
            wb_.console.err(line);
            status(line);
            view_->showFailure();
            if (!end.setting.isEmpty()) {
                // The keys are at fault: the box's "去设置" opens the dialog at the one to check.
                wb_.desktop.offerSettings(QStringLiteral("注意"), *end.failure, end.setting);
            }
        }
    } else if (!statusTouched_) {
        status(QStringLiteral("完成：%1").arg(label));
    }
    return end;
}

} // namespace qm::core
