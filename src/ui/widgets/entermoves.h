#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace mv {

// The editors' keyboard habit: Enter in a box moves to the next box of the chain. A box may be
// sent somewhere else (e.g. the last box to "保存").
class EnterMoves : public QObject
{
    Q_OBJECT
public:
    explicit EnterMoves(QObject *parent)
        : QObject(parent)
    {}
    // Enter in each box moves to the following one.
    void chain(const QList<QWidget *> &boxes);
    void link(QWidget *from, QWidget *to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<std::pair<QObject *, QPointer<QWidget>>> m_links;
};

} // namespace mv
