#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/data/sqltext.h"

namespace mv {

class Clock;
class Db;

struct ScheduleEntry
{
    qint64 id = 0;
    QDateTime when; // txtime
    QString text;   // bz
};

// Today's schedule for the start-up reminders: 00:00:01 to 23:59:59, so an entry at midnight
// itself is not listed. Ordered by time.
QList<ScheduleEntry> StartupSchedule(Db &db, const QDate &today);

// The schedule window's lists, ordered by time: the entries between two moments (both
// included), the given entries, and the whole table.
namespace ScheduleList {
SqlStatement Between(const QDateTime &from, const QDateTime &to);
SqlStatement Entries(const QList<qint64> &ids);
SqlStatement All();
} // namespace ScheduleList

// One entry by id; an id of 0 when it no longer exists.
ScheduleEntry FindScheduleEntry(Db &db, qint64 id);
// Adds an entry and returns its id.
qint64 AddScheduleEntry(Db &db, const QDateTime &when, const QString &text);
// Throws UserError "操作失败" when the entry is gone (deleted meanwhile).
void UpdateScheduleEntry(Db &db, qint64 id, const QDateTime &when, const QString &text);
void DeleteScheduleEntry(Db &db, qint64 id);

// The reminder check of the sale window's one-second timer. It remembers the last second it
// looked at and each time finds the entries due after it, up to now, so every entry is announced
// exactly once even when a tick comes late, early or twice within one second. Entries whose time
// passed before the check was created are not announced.
class ReminderCheck
{
public:
    explicit ReminderCheck(const Clock &clock);
    // The entries due since the last call (to the second), in time order.
    QList<ScheduleEntry> due(Db &db);

private:
    const Clock &m_clock;
    QDateTime m_last; // the last second already looked at
};

} // namespace mv
