// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/job_desktop.h"

#include "failures/failure.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace qm::core {

JobDesktop::JobDesktop(Desktop& target, QObject& window, const StopSignal& stop, QString label)
    : target_(target), window_(window), stop_(stop), label_(std::move(label))
{
}

void JobDesktop::checkStop() const
{
    if (stop_.requested()) {
        throw Failure::stopped(label_, QStringLiteral("没有保存任何结果"));
    }
}

void JobDesktop::onWindow(const std::function<void()>& call)
{
    checkStop();
    waitFor(call);
    // What a person answered while a stop was asked for does not go on.
    checkStop();
}

void JobDesktop::waitFor(const std::function<void()>& call)
{
    QMetaObject::invokeMethod(&window_, call,
                              QThread::currentThread() == window_.thread()
                                  ? Qt::DirectConnection
                                  : Qt::BlockingQueuedConnection);
}

// The run may be over by the time a posted call runs: calls hold the window's desktop, never this.
void JobDesktop::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(&window_, std::move(call), Qt::QueuedConnection);
}

// A run's questions were all asked before it started (its request holds the answers): a dialog
// asked from the run's thread is a fault of ours, never something for the person to answer.
QString JobDesktop::openFile(DialogKind, const QString&)
{
    throw std::logic_error("a run asked for a file of its own");
}

QString JobDesktop::saveFile(const SaveDialog&)
{
    throw std::logic_error("a run asked where to save on its own");
}

QString JobDesktop::chooseFolder(DialogKind, const QString&)
{
    throw std::logic_error("a run asked for a folder of its own");
}

// A box a run has for the person is left in its outcome (Workbench::tell) and shown when the run
// has ended: a run that waits on a person reading is a fault of ours too.
void JobDesktop::message(const QString&, const QString&)
{
    throw std::logic_error("a run showed a box of its own");
}

void JobDesktop::messageWithDetails(const QString&, const QString&, const QString&)
{
    throw std::logic_error("a run showed a box of its own");
}

// Every setting a run needs was checked before it started. One that fails the run's own check
// after all ends it with the setting named; the window offers the settings once the run has
// ended, so no dialog waits in the middle of a run.
bool JobDesktop::offerSettings(const QString&, const QString&, const QString&, const QString&)
{
    return false;
}

SettingsOffer JobDesktop::offerSettingsOrLocal(const QString&, const QString&, const QString&,
                                               const QString&)
{
    return SettingsOffer::Dismissed;
}

bool JobDesktop::openPath(const QString& path)
{
    bool opened = false;
    onWindow([&] { opened = target_.openPath(path); });
    return opened;
}

bool JobDesktop::openUrl(const QUrl& address)
{
    bool opened = false;
    onWindow([&] { opened = target_.openUrl(address); });
    return opened;
}

bool JobDesktop::startProgram(const QString& program)
{
    bool started = false;
    onWindow([&] { started = target_.startProgram(program); });
    return started;
}

void JobDesktop::pause(std::chrono::milliseconds duration)
{
    checkStop();
    if (!target_.pausesForReal()) {
        onWindow([&] { target_.pause(duration); });
        return;
    }
    // The run's thread sleeps until the deadline or a stop; the window counts the long ones down
    // on a timer of its own, so the countdown goes on whatever the run's thread does.
    const bool countdown = duration >= std::chrono::seconds(2);
    const auto timer = std::make_shared<QPointer<QTimer>>();
    if (countdown) {
        const int totalSeconds = int((duration.count() + 999) / 1000);
        post([t = &target_, w = &window_, timer, totalSeconds] {
            const auto show = [t, totalSeconds](int gone) {
                t->showBusy(QStringLiteral("请稍候，还剩 %1 秒").arg(totalSeconds - gone), gone,
                            totalSeconds);
            };
            show(0);
            *timer = new QTimer(w);
            QObject::connect(*timer, &QTimer::timeout, *timer,
                             [show, totalSeconds, gone = 0]() mutable {
                                 if (++gone < totalSeconds) {
                                     show(gone);
                                 }
                             });
            (*timer)->start(1000);
        });
    }
    stop_.waitFor(duration);
    if (countdown) {
        post([t = &target_, timer] {
            delete timer->data();
            t->showBusy(QString(), 0, 0);
        });
    }
    checkStop();
}

void JobDesktop::showResult(const QString& path)
{
    post([t = &target_, path] { t->showResult(path); });
}

void JobDesktop::status(const QString& line)
{
    post([t = &target_, line] { t->status(line); });
}

void JobDesktop::showBusy(const QString& what, int done, int total)
{
    post([t = &target_, what, done, total] { t->showBusy(what, done, total); });
}

void JobDesktop::beginProgress(const QString& title, int total)
{
    waitFor([&] { target_.beginProgress(title, total); });
}

bool JobDesktop::stepProgress(int done, const QString& label)
{
    if (stop_.requested()) {
        return false;
    }
    bool goOn = true;
    waitFor([&] { goOn = target_.stepProgress(done, label); });
    return goOn && !stop_.requested();
}

void JobDesktop::endProgress()
{
    // Also on the way out of a stopped run: the progress must not stay on screen.
    waitFor([this] { target_.endProgress(); });
}

void JobDesktop::minimizeWorkbench()
{
    onWindow([&] { target_.minimizeWorkbench(); });
}

void JobDesktop::restoreWorkbench()
{
    onWindow([&] { target_.restoreWorkbench(); });
}

} // namespace qm::core
