#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace mv {

// A text-only tool button of a window's top row ("导出", "打印", "计算", "帮助").
QToolButton *MakeToolButton(const QString &name, const QString &text, QWidget *parent);
// A push button of a list window. It never becomes the default button: Enter belongs to the
// search box and the grid.
QPushButton *
MakeListButton(const QString &name, const QString &text, QWidget *parent, int minimumWidth = 0);

// The top row of a list or query window: the title (cxlbl5) on the left, the tool buttons
// "导出" (btn14), "打印" (btn13), "计算" (btn12) and "帮助" (btn10) on the right.
struct ToolRow
{
    QHBoxLayout *layout = nullptr;
    QLabel *title = nullptr;
    QToolButton *exportButton = nullptr;
    QToolButton *printButton = nullptr;
    QToolButton *calcButton = nullptr;
    QToolButton *helpButton = nullptr;
};
ToolRow MakeToolRow(const QString &title, QWidget *parent);

} // namespace mv
