#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace mv {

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

} // namespace mv
