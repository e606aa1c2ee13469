#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace mv {

// Date-times are stored, bound and compared as text "yyyy-MM-dd HH:mm:ss"; dates as the same
// text at 00:00:00. Every conversion goes through these helpers.
QString DateTimeText(const QDateTime &dt);
QString DateText(const QDate &d);
// Reads the stored forms back; also accepts a bare date and the ISO 'T' form. Invalid on failure.
QDateTime ParseDateTime(const QString &text);
// A date as people type it: "1990-5-1", "1990/05/01", "1990.5.1" or "19900501". Invalid when
// the text is no such date.
QDate ParseTypedDate(const QString &text);
// The date part of a stored text ("yyyy-MM-dd" with or without a time, or the ISO 'T' form),
// read without building a date-time: no time-zone look-up. Invalid on failure.
QDate ParseDate(const QString &text);

struct DayRange
{
    QString from;
    QString to;
};

// "Today" in the start-up reminders: 00:00:01 to 23:59:59, so midnight itself is outside.
DayRange StartupDayRange(const QDate &day);
// The query windows' range: from 00:00:00 of the first day to 23:59:59 of the last.
DayRange QueryDayRange(const QDate &from, const QDate &to);

} // namespace mv
