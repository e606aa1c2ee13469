#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace mv {

class Db;

// The "MM-dd" days of a birthday reminder: today, tomorrow and the day after, across month and
// year ends. In a year without 29 February, members born on that day are reminded on 28 February.
QStringList BirthdayMonthDays(const QDate &today);

// A member whose birthday falls within the reminder's three days.
struct BirthdayMember
{
    qint64 memberId = 0;
    QString level; // hydj
    QString card;
    QString name; // member
    QString sex;
    QDate birthDate; // csrq
    QDate since;     // jdrq
    QString remark;  // bz
};

// Members with a birthday within three days of `today`, in the order of their birthday, then card.
QList<BirthdayMember> UpcomingBirthdays(Db &db, const QDate &today);

} // namespace mv
