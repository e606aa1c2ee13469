#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "core/admin/datastore.h"
#include "core/audit/journal.h"
#include "core/data/dbworker.h"

class QWidget;

namespace mv {

class AppContext;

// The data's watch after a login: tells the operator about an automatic backup that failed
// earlier, and runs the round SafetyAtLogin decides (the check of a data file, the day's
// automatic backup when it is made at login) on a worker, so the login is not kept waiting. A
// damaged file is reported plainly, with the offer to restore the newest backup whose check
// passed.
// The money journal's newest entries (those after the head verified last on this computer) are
// verified in the same round; what is found is shown to an operator who holds the
// verification's right, and the head is remembered only when they were clean.
class SafetyWatch : public QObject
{
    Q_OBJECT
public:
    SafetyWatch(AppContext &ctx, QWidget *window);
    ~SafetyWatch() override;

    void start();
    // Makes the day's automatic backup when it is made at exit (waits for the watch first).
    void atExit();
    // Waits for the background work and reports its result; false on time-out.
    bool waitForResult(int milliseconds);
    // What ends the program after a restore. Tests put a stand-in here.
    void setQuitHandler(std::function<void()> quit)
    {
        m_quit = std::move(quit);
    }

signals:
    void reported();

private:
    void report();
    void reportJournal(const JournalReport &journal);
    void offerRestore();

    AppContext &m_ctx;
    QWidget *m_window;
    std::unique_ptr<DbWorker> m_worker;
    DbWorker::Ticket m_ticket;
    // Written by the worker's job, read once its ticket is done.
    SafetyRound::Outcome m_outcome;
    // The quick verification of the money journal since the head verified last.
    bool m_journalChecked = false;
    JournalReport m_journal;
    std::function<void()> m_quit;
};

} // namespace mv
