/*
 * Moves keyboard focus along recorded pairs of widgets when Return or Enter is pressed. link
 * installs this object as the event filter of the source and stores the source with its target.
 * eventFilter looks up the watched object in that list. Targets are held in QPointer, so a
 * destroyed target is skipped and the key passes through.
 */
#include "ui/widgets/entermoves.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace mv {

void EnterMoves::chain(const QList<QWidget *> &boxes)
{
    // Pairs each box with the next one, so the last box gets no link; a list of zero or one box
    // adds nothing.
    for (int i = 0; i + 1 < boxes.size(); ++i)
        link(boxes.at(i), boxes.at(i + 1));
}

void EnterMoves::link(QWidget *from, QWidget *to)
{
    from->installEventFilter(this);
    m_links.append(std::pair<QObject *, QPointer<QWidget>>(from, to));
    // An editable drop-down takes its keys in its own line edit.
    if (auto *combo = qobject_cast<QComboBox *>(from); combo && combo->lineEdit()) {
        combo->lineEdit()->installEventFilter(this);
        m_links.append(std::pair<QObject *, QPointer<QWidget>>(combo->lineEdit(), to));
    }
}

bool EnterMoves::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (const auto &[from, to] : std::as_const(m_links)) {
                // The first pair whose target still exists wins; a pair with a destroyed target is
                // passed over, so a later pair for the same source may still apply.
                if (from == watched && to) {
                    to->setFocus(Qt::TabFocusReason);
                    // Returning true consumes the key, so the box itself never acts on Enter.
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mv
