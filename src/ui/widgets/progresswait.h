#pragma once

#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QString>

#include "core/data/dbworker.h"

class QProgressDialog;
class QWidget;

namespace mv {

// The progress window of long work (a search over years, a sort, an export), shown only once the
// work has taken longer than a moment, with "取消". While it is up the program repaints and the
// bar moves, but nothing else takes input: a second search, or closing the window under the
// work, would pull its rows away from it.
class ProgressWait
{
public:
    struct Look
    {
        QString objectName;    // "queryProgress"
        QString title;         // "查询"
        QString label;         // "正在查询，请稍候..."
        qsizetype maximum = 0; // the amount of work when it is known (0: a busy bar)
    };

    // The look of a grid's long statement, and of an export of `rows` rows.
    static Look Query();
    static Look Export(qsizetype rows);

    ProgressWait(QWidget *parent, Look look);
    ~ProgressWait();
    ProgressWait(const ProgressWait &) = delete;
    ProgressWait &operator=(const ProgressWait &) = delete;

    // Waits for work in another thread; `done`, when given, tells how far it is (read from this
    // thread while the work goes on). "取消" cancels the ticket. Returns when the ticket is done,
    // cancelled or not.
    void wait(const DbWorker::Ticket &ticket, const std::function<qsizetype()> &done = {});
    // For work in this thread, called every now and then with how far it is: keeps the window
    // alive; false once the operator has pressed "取消".
    bool step(qsizetype done);
    bool cancelled() const
    {
        return m_cancelled;
    }

    // How long work may take before the window shows.
    static constexpr int kQuietMs = 400;

private:
    void show();
    void update(qsizetype done);

    QWidget *m_parent;
    Look m_look;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};

} // namespace mv
