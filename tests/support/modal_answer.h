// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace qm::test {

// A person acting on the next window of type T once it shows (a real dialog run by exec()). A
// dialog the act did not close is rejected a little later, and so is any modal window when none
// of type T shows: the test then fails on the dialog's answer instead of hanging.
template <typename T> void whenModalShows(std::function<void(T*)> act)
{
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    auto acted = std::make_shared<QPointer<T>>();
    auto done = std::make_shared<bool>(false);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, acted, done, act] {
        const auto finish = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        if (*done) {
            if (!*acted || !(*acted)->isVisible()) {
                finish();
            } else if (++*tries > 100) {
                (*acted)->reject();
                finish();
            }
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* shown = qobject_cast<T*>(w);
            if (!shown || !shown->isVisible()) {
                continue;
            }
            // A file dialog finishes setting itself up (reading the folder, completing the name)
            // after it shows; a person reads it first, and so acts on a settled dialog.
            if (*acted != shown) {
                *acted = shown;
                *tries = 0;
            } else if (++*tries >= 5) {
                *done = true;
                *tries = 0;
                act(shown);
            }
            return;
        }
        if (++*tries > 250) {
            finish();
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        }
    });
    timer->start();
}

} // namespace qm::test
