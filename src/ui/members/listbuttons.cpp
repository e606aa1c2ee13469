/*
 * Adds buttons to a query window's bottom row. The constructor finds the exit button btn9 and,
 * through LayoutHolding, the box layout that holds it. add() then inserts each new button just
 * before the exit button, so buttons appear left to right in the order they were added.
 */
#include "ui/members/listbuttons.h"

#include <QBoxLayout>
#include <QPushButton>

#include "ui/widgets/querywindow.h"

using namespace Qt::StringLiterals;

namespace mv {

QBoxLayout *LayoutHolding(QLayout *root, QWidget *widget)
{
    if (!root)
        return nullptr;
    // The search is depth-first: the root itself when it is a box layout holding the widget,
    // otherwise each nested layout in turn. Widget items have no layout and return null at once.
    if (auto *box = qobject_cast<QBoxLayout *>(root); box && box->indexOf(widget) >= 0)
        return box;
    for (int i = 0; i < root->count(); ++i)
        if (QBoxLayout *found = LayoutHolding(root->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

ListButtons::ListButtons(QueryWindow *window)
    : m_window(window)
    , m_exit(window->findChild<QPushButton *>(u"btn9"_s))
    , m_row(LayoutHolding(window->layout(), m_exit))
{
    // add() and renameExit() use both pointers without checking them; the assert only catches a
    // missing one in debug builds.
    Q_ASSERT(m_exit && m_row);
}

QPushButton *ListButtons::add(const QString &objectName, const QString &text)
{
    auto *b = new QPushButton(text, m_window);
    b->setObjectName(objectName);
    // Enter belongs to the grid, never to a default button.
    b->setAutoDefault(false);
    b->setMinimumWidth(72);
    // The exit button's index is looked up on every call, so each new button lands between the
    // earlier ones and the exit button.
    m_row->insertWidget(m_row->indexOf(m_exit), b);
    return b;
}

void ListButtons::renameExit(const QString &text)
{
    m_exit->setText(text);
}

} // namespace mv
