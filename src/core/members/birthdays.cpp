#include "core/members/birthdays.h"

#include "core/data/datetime.h"
#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

QStringList BirthdayMonthDays(const QDate &today)
{
    QStringList days;
    for (int i = 0; i < 3; ++i) {
        const QDate d = today.addDays(i);
        days << d.toString(u"MM-dd"_s);
        if (d.month() == 2 && d.day() == 28 && !QDate::isLeapYear(d.year()))
            days << u"02-29"_s;
    }
    return days;
}

QList<BirthdayMember> UpcomingBirthdays(Db &db, const QDate &today)
{
    const QStringList days = BirthdayMonthDays(today);
    QStringList marks;
    for (int i = 0; i < days.size(); ++i)
        marks << u":d"_s + QString::number(i);
    // csrq is stored "yyyy-MM-dd ...": characters 6 to 10 are the month and day.
    Query &q = db.prepared(
        u"select memberid, hydj, card, member, sex, csrq, jdrq, bz, substr(csrq, 6, 5) as md "
        "from t_member "
        "where substr(csrq, 6, 5) in ("_s
        + marks.join(u", "_s) + u") order by substr(csrq, 6, 5), card"_s);
    for (int i = 0; i < days.size(); ++i)
        q.bind(marks[i], days[i]);
    q.exec();

    // Birthdays after New Year's Eve come after those before it; 29 February stands with the
    // 28th. Each row's place is worked out once, not at every comparison of the sort.
    const auto position = [&](const QString &monthDay) {
        const QString md = monthDay == u"02-29"_s ? u"02-28"_s : monthDay;
        const qsizetype i = days.indexOf(md);
        return i < 0 ? days.size() : i;
    };
    QList<std::pair<qsizetype, BirthdayMember>> rows;
    while (q.next()) {
        BirthdayMember m;
        m.memberId = q.integer(u"memberid"_s);
        m.level = q.text(u"hydj"_s);
        m.card = q.text(u"card"_s);
        m.name = q.text(u"member"_s);
        m.sex = q.text(u"sex"_s);
        m.birthDate = q.date(u"csrq"_s);
        m.since = q.date(u"jdrq"_s);
        m.remark = q.text(u"bz"_s);
        rows.append({position(q.text(u"md"_s)), std::move(m)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    QList<BirthdayMember> out;
    out.reserve(rows.size());
    for (auto &row : rows)
        out.append(std::move(row.second));
    return out;
}

} // namespace mv
