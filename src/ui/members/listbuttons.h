#pragma once

#include <QString>

class QBoxLayout;
class QLayout;
class QPushButton;
class QWidget;

namespace mv {

class QueryWindow;

// The box layout of `root` (searched through its nested layouts) that holds `widget`.
QBoxLayout *LayoutHolding(QLayout *root, QWidget *widget);

// Adds the list windows' own buttons to the query frame's bottom row, left of "退出" (btn9).
class ListButtons
{
public:
    explicit ListButtons(QueryWindow *window);
    QPushButton *add(const QString &objectName, const QString &text);
    void renameExit(const QString &text);

private:
    QueryWindow *m_window;
    QPushButton *m_exit;
    QBoxLayout *m_row;
};

} // namespace mv
