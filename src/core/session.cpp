// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session.h"

#include "core/catalogue.h"
#include "core/job_desktop.h"
#include "core/operation_run.h"
#include "failures/failure.h"
#include "settings/secret_mask.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

namespace qm::core {

namespace {

// A transfer's progress beside the status line; a finished one clears the bar, so a dialog that
// follows does not look networked.
net::HttpClient::ProgressListener transferShownOn(Desktop& desktop)
{
    return [&desktop](qint64 done, qint64 total) {
        if (total > 0 && done >= total) {
            desktop.showBusy(QString(), 0, 0);
            return;
        }
        desktop.showBusy(QStringLiteral("正在联网…"), int(done / 1024),
                         int(total > 0 ? total / 1024 : 0));
    };
}

} // namespace

// A press as it was made: what it runs, and the picture and entries it was made with.
struct Session::Press
{
    QString handler;
    QString label;
    CurrentPicture picture;
    StoredEntries entries;
    // What its asks gathered; without them (a view's own handler) the handler runs as it is.
    std::optional<Request> request;
};

// A run on a thread of its own, with copies of everything it reads; what it changes comes back
// when it ends.
struct Session::Job
{
    QString label;
    Settings settings;
    StoredEntries entries;
    CurrentPicture picture;
    PaintingState painting;
    CaptureState capture;
    std::optional<Request> request;
    Outcome outcome;
    std::exception_ptr failure;
    QThread* thread = nullptr;
};

void View::showBusy(const QString&, int, int) {}

void View::showWaiting(const QStringList&) {}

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
    http.setProgressListener(transferShownOn(desktop));
}

Session::~Session()
{
    // The view may already be gone (it is often declared after the session that shows on it).
    view_ = nullptr;
    stopAll();
    if (job_) {
        // The run may be waiting for an answer from this thread: its call is dropped unanswered
        // (which lets it go on, to see the stop), and it ends at its next step.
        while (!job_->thread->wait(20)) {
            QCoreApplication::removePostedEvents(&window_);
        }
        delete job_->thread;
        job_.reset();
    }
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
        return {}; // one run at a time; presses wait their turn, this guards the rest
    }
    begin(label);
    std::exception_ptr failure;
    try {
        action();
    } catch (...) {
        failure = std::current_exception();
    }
    RunEnd ended = end(label, wb_.outcome, failure, false);
    startNext();
    return ended;
}

void Session::begin(const QString& label)
{
    busy_ = true;
    if (view_) {
        view_->runStarted();
    }
    status(QStringLiteral("正在运行：%1…").arg(label));
    statusTouched_ = false;
    wb_.outcome = {};
}

bool Session::askFirst(Press& press, const Operation& operation)
{
    Workbench asking{wb_.desktop, wb_.settings,  wb_.http,     press.entries,
                     wb_.console, press.picture, wb_.painting, wb_.capture};
    std::exception_ptr failure;
    bool asked = false;
    try {
        asked = askOperation(asking, operation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (asked) {
        press.request = std::move(asking.request);
        return true;
    }
    showBoxes(wb_.desktop, asking.outcome);
    // A check that ended the run has said why itself (a guard's box); a cancel or a refusal
    // gets its line, as a run's end would.
    if (failure || asking.outcome.cancelled) {
        conclude(press.label, asking.outcome, failure, false);
    }
    return false;
}

void Session::press(const QString& handler)
{
    const Operation* operation = operationNamed(handler);
    const QString label = operation ? operation->label : handler;
    const bool windowOwn =
        operation && !operation->run && !operation->local && !operation->windowRun;
    if (windowOwn) {
        if (!busy_) {
            run(handler);
            return;
        }
        // The window's own operations do not wait for a run: a picture chosen now is what the
        // next press takes.
        const auto it = handlers_.constFind(handler);
        if (it == handlers_.constEnd()) {
            return;
        }
        try {
            (*it)(wb_);
        } catch (const Failure& f) {
            status(withoutSecrets(QStringLiteral("失败：%1").arg(f.reason()), &wb_.settings));
        }
        return;
    }
    Press pressed{handler, label, wb_.picture, {}, {}};
    for (const Entry entry : kAllEntries) {
        pressed.entries.setText(entry, entries_.text(entry));
    }
    // Its questions come now, while the person is at the button, not when its turn comes.
    if (operation && !operation->windowRun && handlers_.contains(handler) &&
        !askFirst(pressed, *operation)) {
        return;
    }
    waiting_.push_back(std::move(pressed));
    tellWaiting();
    startNext();
}

void Session::stop()
{
    if (job_) {
        stop_.request();
    }
}

void Session::stopAll()
{
    waiting_.clear();
    tellWaiting();
    stop();
}

QStringList Session::waiting() const
{
    QStringList labels;
    for (const Press& p : waiting_) {
        labels << p.label;
    }
    return labels;
}

void Session::tellWaiting()
{
    if (view_) {
        view_->showWaiting(waiting());
    }
}

void Session::startNext()
{
    if (busy_ || waiting_.empty()) {
        return;
    }
    Press next = std::move(waiting_.front());
    waiting_.pop_front();
    tellWaiting();
    startJob(std::move(next));
}

void Session::startJob(Press press)
{
    const auto it = handlers_.constFind(press.handler);
    if (it == handlers_.constEnd()) {
        status(QStringLiteral("“%1”还不能使用").arg(press.label));
        startNext();
        return;
    }
    const Handler handler = *it;
    const Operation* operation = operationNamed(press.handler);
    if (operation && operation->windowRun) {
        // Its work is the window's own (an overlay on the screen): run here, after the event
        // that started it has been handled.
        busy_ = true; // held until the dispatch takes over
        QTimer::singleShot(0, &window_, [this, handler, press] {
            busy_ = false;
            wb_.picture = press.picture;
            dispatch(press.label, [this, &handler] { handler(wb_); });
        });
        return;
    }

    begin(press.label);
    stop_.take();
    job_ = std::make_unique<Job>();
    Job& job = *job_;
    job.label = press.label;
    job.settings = wb_.settings;
    job.entries = std::move(press.entries);
    job.picture = std::move(press.picture);
    job.painting = wb_.painting;
    job.capture = wb_.capture;
    job.request = std::move(press.request);
    const net::HttpClient::Options options = wb_.http.options();
    Desktop& desktop = wb_.desktop;
    Console& console = wb_.console;
    job.thread = QThread::create([this, &job, options, handler, operation, &desktop, &console] {
        net::HttpClient http(options);
        http.setStopFlag(&stop_.flag());
        JobDesktop jobDesktop(desktop, window_, stop_, job.label);
        http.setProgressListener(transferShownOn(jobDesktop));
        Workbench wb{jobDesktop, job.settings, http,         job.entries,
                     console,    job.picture,  job.painting, job.capture};
        try {
            if (job.request) {
                wb.request = *job.request;
                doOperation(wb, *operation);
            } else {
                handler(wb);
            }
        } catch (...) {
            job.failure = std::current_exception();
        }
        job.outcome = std::move(wb.outcome);
        job.painting = std::move(wb.painting);
        job.capture = wb.capture;
    });
    QObject::connect(job.thread, &QThread::finished, &window_, [this] { finishJob(); });
    job.thread->start();
}

void Session::finishJob()
{
    const std::unique_ptr<Job> job = std::move(job_);
    job->thread->wait();
    delete job->thread;
    wb_.painting = job->painting;
    wb_.capture = job->capture;
    end(job->label, job->outcome, job->failure, stop_.take());
    startNext();
}

void Session::status(const QString& line)
{
    statusTouched_ = true;
    if (view_) {
        view_->showStatus(withoutSecrets(line, &wb_.settings));
    }
}

} // namespace qm::core
