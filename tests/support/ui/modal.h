#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace mv::test {

// The one way tests answer a modal window: runs `act` on the next modal window of type W (and,
// when given, with that object name) once it runs its own event loop. `act` answers it; a window
// still open afterwards is rejected, so a test never hangs on a window nobody answered. Returns
// the watch, gone once it has answered: a test that expects no such window deletes it at its end.
template <typename W = QDialog>
QPointer<QTimer> AnswerNextModal(std::function<void(W *)> act, const QString &objectName = {})
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, objectName, act = std::move(act)] {
        auto *modal = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!modal || (!objectName.isEmpty() && modal->objectName() != objectName))
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<QWidget> guard(modal);
        act(modal);
        if (auto *dialog = qobject_cast<QDialog *>(guard.data());
            dialog && dialog->isVisible() && dialog == QApplication::activeModalWidget())
            dialog->reject();
    });
    timer->start();
    return timer;
}

} // namespace mv::test
