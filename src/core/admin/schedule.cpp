#include "admin/schedule.h"

#include "data/clock.h"
#include "data/datetime.h"
#include "data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

QList<ScheduleEntry> StartupSchedule(Db &db, const QDate &today)
{
    const DayRange range = StartupDayRange(today);
    Query q(db,
            u"select ID, txtime, bz from t_rc where txtime between :a and :b order by txtime"_s);
    q.bind(u"a"_s, range.from).bind(u"b"_s, range.to).exec();
    QList<ScheduleEntry> out;
    while (q.next())
        out.append({q.integer(u"ID"_s), q.dateTime(u"txtime"_s), q.text(u"bz"_s)});
    return out;
}

namespace {
QDateTime WholeSecond(const QDateTime &dt)
{
    return dt.addMSecs(-dt.time().msec());
}
} // namespace

ReminderCheck::ReminderCheck(const Clock &clock)
    : m_clock(clock)
    , m_last(WholeSecond(clock.now()).addSecs(-1)) // the current second still counts
{}

QList<ScheduleEntry> ReminderCheck::due(Db &db)
{
    const QDateTime now = WholeSecond(m_clock.now());
    if (now < m_last) {
        // The clock was put back: start again from here rather than announce anything twice.
        m_last = now;
        return {};
    }
    if (now == m_last)
        return {};
    Query q(db,
            u"select ID, txtime, bz from t_rc_cx where txtime > :a and txtime <= :b "
            "order by txtime"_s);
    q.bind(u"a"_s, m_last).bind(u"b"_s, now).exec();
    QList<ScheduleEntry> out;
    while (q.next())
        out.append({q.integer(u"ID"_s), q.dateTime(u"txtime"_s), q.text(u"bz"_s)});
    m_last = now;
    return out;
}

} // namespace mv
