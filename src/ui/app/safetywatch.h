#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "core/audit/journal.h"

class QThread;
class QWidget;

namespace mv {

class AppContext;

// The data file's watch after a login: tells the operator about an automatic backup that failed
// earlier, checks the file in the background (a connection of its own, so the login is not kept
// waiting) and makes the day's automatic backup when it is made at login. A damaged file is
// reported plainly, with the offer to restore the newest backup whose check passed. The money
// journal's newest entries (those after the head verified last on this computer) are verified
// too; what is found is shown to an operator who holds the verification's right, and the head
// is remembered only when they were clean.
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
    struct Outcome
    {
        QString fault; // from the integrity check
        bool backupRan = false;
        bool backupOk = false;
        QString backupPath;
        QString backupMessage;
        // The quick verification of the money journal since the head verified last.
        bool journalChecked = false;
        JournalReport journal;
    };
    void reportJournal(const JournalReport &journal);
    void report();
    void offerRestore();

    AppContext &m_ctx;
    QWidget *m_window;
    QThread *m_thread = nullptr;
    Outcome m_outcome;
    std::function<void()> m_quit;
};

} // namespace mv
