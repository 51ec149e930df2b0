#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace qm::test {

// A person acting on the next modal window of type T once it shows (a real dialog run by exec()).
// Gives up after a few seconds, closing whatever is modal, so a test never hangs on a dialog.
template <typename T> void whenModalShows(std::function<void(T*)> act)
{
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        T* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
                shown = t;
            }
        }
        if (shown) {
            timer->stop();
            timer->deleteLater();
            act(shown);
            return;
        }
        if (++*tries > 250) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        }
    });
    timer->start();
}

} // namespace qm::test
