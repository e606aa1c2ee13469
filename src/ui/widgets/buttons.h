#pragma once

#include <QString>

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

} // namespace mv
