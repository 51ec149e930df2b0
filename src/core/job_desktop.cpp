// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/job_desktop.h"

#include "failures/failure.h"

#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <stdexcept>

namespace qm::core {

JobDesktop::JobDesktop(Desktop& target, QObject& window, const std::atomic<bool>& stop,
                       QString label, Settings& settings, const Settings& live)
    : target_(target), window_(window), stop_(stop), label_(std::move(label)), settings_(settings),
      live_(live)
{
}

void JobDesktop::checkStop() const
{
    if (stop_.load()) {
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

void JobDesktop::refreshSettings()
{
    // On the window's thread while the run waits: the settings dialog was saved just now.
    settings_ = live_;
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

bool JobDesktop::offerSettings(const QString& title, const QString& text, const QString& name,
                               const QString& details)
{
    bool saved = false;
    onWindow([&] {
        saved = target_.offerSettings(title, text, name, details);
        if (saved) {
            refreshSettings();
        }
    });
    return saved;
}

SettingsOffer JobDesktop::offerSettingsOrLocal(const QString& title, const QString& text,
                                               const QString& name, const QString& details)
{
    SettingsOffer answer = SettingsOffer::Dismissed;
    onWindow([&] {
        answer = target_.offerSettingsOrLocal(title, text, name, details);
        if (answer == SettingsOffer::Saved) {
            refreshSettings();
        }
    });
    return answer;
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
    // Waited out here, in slices short enough that a stop is seen within a tenth of a second;
    // the window counts the long ones down.
    using namespace std::chrono;
    const int totalSeconds = int((duration.count() + 999) / 1000);
    const bool countdown = duration >= seconds(2);
    const auto start = steady_clock::now();
    int shown = -1;
    while (true) {
        const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - start);
        if (elapsed >= duration) {
            break;
        }
        const int secondsGone = int(elapsed.count() / 1000);
        if (countdown && secondsGone != shown) {
            shown = secondsGone;
            showBusy(QStringLiteral("请稍候，还剩 %1 秒").arg(totalSeconds - secondsGone),
                     secondsGone, totalSeconds);
        }
        QThread::msleep(std::min<long long>(50, (duration - elapsed).count()));
        checkStop();
    }
    if (countdown) {
        showBusy(QString(), 0, 0);
    }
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
    if (stop_.load()) {
        return false;
    }
    bool goOn = true;
    waitFor([&] { goOn = target_.stepProgress(done, label); });
    return goOn && !stop_.load();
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
