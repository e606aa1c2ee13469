#include "widgets/buttons.h"

#include <QPushButton>
#include <QToolButton>

namespace mv {

QToolButton *MakeToolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(56);
    return b;
}

QPushButton *
MakeListButton(const QString &name, const QString &text, QWidget *parent, int minimumWidth)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    return b;
}

} // namespace mv
