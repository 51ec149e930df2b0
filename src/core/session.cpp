// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session.h"

#include "core/catalogue.h"
#include "core/operation_run.h"
#include "workbench/failure.h"
#include "workbench/secret_mask.h"

namespace qm::core {

void View::showBusy(const QString&, int, int) {}

void View::showResult(const QString&) {}

bool View::editSettings(const QString&)
{
    return false;
}

QString Session::Entries::text(Entry entry) const
{
    return lent ? lent->text(entry) : own_.text(entry);
}

void Session::Entries::setText(Entry entry, const QString& text)
{
    if (lent) {
        lent->setText(entry, text);
    } else {
        own_.setText(entry, text);
    }
}

Session::Session(Desktop& desktop, const Settings& settings, net::HttpClient& http,
                 Console& console)
    : wb_{desktop, settings, http, entries_, console, {}, {}, {}}
{
    addHandlers(handlers_);
    http.setProgressListener([&desktop](qint64 done, qint64 total) {
        // A finished transfer clears the bar, so a dialog that follows does not look networked.
        if (total > 0 && done >= total) {
            desktop.showBusy(QString(), 0, 0);
            return;
        }
        desktop.showBusy(QStringLiteral("正在联网…"), int(done / 1024),
                         int(total > 0 ? total / 1024 : 0));
    });
}

Session::~Session()
{
    wb_.http.setProgressListener({});
}

void Session::bind(const QString& handler, Handler run)
{
    handlers_[handler] = std::move(run);
}

RunEnd Session::run(const QString& handler)
{
    const Operation* operation = operationNamed(handler);
    const QString label = operation ? operation->label : handler;
    const auto it = handlers_.constFind(handler);
    if (it == handlers_.constEnd()) {
        if (!busy_) {
            status(QStringLiteral("“%1”还不能使用").arg(label));
        }
        return {};
    }
    const Handler& h = *it;
    return dispatch(label, [this, &h] { h(wb_); });
}

RunEnd Session::dispatch(const QString& label, const std::function<void()>& action)
{
    if (busy_) {
        return {}; // one run at a time; a view holds input back meanwhile, this guards the rest
    }
    busy_ = true;
    if (view_) {
        view_->runStarted();
    }
    status(QStringLiteral("正在运行：%1…").arg(label));
    statusTouched_ = false;
    wb_.outcome = {};
    RunEnd end;
    std::optional<QString> failure;
    try {
        action();
    } catch (const Failure& f) {
        failure = f.reason();
        end.setting = f.setting();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("%1 遇到未知错误").arg(label);
    }
    if (failure) {
        end.failure = withoutSecrets(*failure, &wb_.settings);
    }
    // The line comes from what the run did: a cancelled dialog is never "完成".
    if (wb_.outcome.cancelled) {
        status(cancelledLine(label, *wb_.outcome.cancelled));
    } else if (end.failure) {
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
    wb_.desktop.showBusy(QString(), 0, 0);
    if (view_) {
        view_->runEnded();
    }
    busy_ = false;
    return end;
}

void Session::status(const QString& line)
{
    statusTouched_ = true;
    if (view_) {
        view_->showStatus(withoutSecrets(line, &wb_.settings));
    }
}

} // namespace qm::core
