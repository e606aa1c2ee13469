/*
 * Factories build the shared buttons and top row of list and query windows, each with a fixed
 * object name and text. MakeToolRow puts a large title and four tool buttons, all parented to the
 * given widget, into a new horizontal layout that the caller must install.
 */
#include "ui/widgets/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace mv {

QToolButton *MakeToolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A minimum width keeps short captions such as "导出" from shrinking the buttons below 56
    // pixels.
    b->setMinimumWidth(56);
    return b;
}

QPushButton *
MakeListButton(const QString &name, const QString &text, QWidget *parent, int minimumWidth)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // A width of zero or less keeps Qt's own sizing.
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    return b;
}

ToolRow MakeToolRow(const QString &title, QWidget *parent)
{
    ToolRow row;
    // The layout is created without a parent and is owned by whichever layout or widget the caller
    // installs it in.
    row.layout = new QHBoxLayout;
    row.title = new QLabel(title, parent);
    row.title->setObjectName(u"cxlbl5"_s);
    // The title uses a copy of the label's font, raised to 18 pixels and bold.
    QFont big = row.title->font();
    big.setPixelSize(18);
    big.setBold(true);
    row.title->setFont(big);
    row.layout->addWidget(row.title);
    // The stretch pushes the four buttons to the right, in the order export, print, calculate,
    // help.
    row.layout->addStretch();
    row.exportButton = MakeToolButton(u"btn14"_s, u"导出"_s, parent);
    row.printButton = MakeToolButton(u"btn13"_s, u"打印"_s, parent);
    row.calcButton = MakeToolButton(u"btn12"_s, u"计算"_s, parent);
    row.helpButton = MakeToolButton(u"btn10"_s, u"帮助"_s, parent);
    for (QToolButton *b : {row.exportButton, row.printButton, row.calcButton, row.helpButton})
        row.layout->addWidget(b);
    return row;
}

} // namespace mv
