/*
 * Reads and writes the t_rc schedule table and finds the reminders that fall due. Direct reads
 * build ScheduleEntry values through ReadEntry, while the schedule window's lists come back as
 * SqlStatement objects for the caller to run. Each write runs in its own Transaction.
 * ReminderCheck keeps the last whole second it examined, and each due() call queries the interval
 * after that second up to now. Consecutive calls therefore cover adjacent half-open intervals with
 * no gap and no overlap.
 */
#include "core/admin/schedule.h"

#include "core/data/clock.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Shared column list for the list statements and FindScheduleEntry; ReadEntry depends on exactly
// these three names.
const QString kColumns = u"select ID, txtime, bz from t_rc"_s;

ScheduleEntry ReadEntry(const Query &q)
{
    return {q.integer(u"ID"_s), q.dateTime(u"txtime"_s), q.text(u"bz"_s)};
}

} // namespace

QList<ScheduleEntry> StartupSchedule(Db &db, const QDate &today)
{
    const DayRange range = StartupDayRange(today);
    Query q(db,
            u"select ID, txtime, bz from t_rc where txtime between :a and :b order by txtime"_s);
    q.bind(u"a"_s, range.from).bind(u"b"_s, range.to).exec();
    QList<ScheduleEntry> out;
    while (q.next())
        out.append(ReadEntry(q));
    return out;
}

SqlStatement ScheduleList::Between(const QDateTime &from, const QDateTime &to)
{
    SqlStatement st;
    st.sql = kColumns + u" where txtime between :a and :b order by txtime, ID"_s;
    return st.bind(u"a"_s, from).bind(u"b"_s, to);
}

SqlStatement ScheduleList::Entries(const QList<qint64> &ids)
{
    SqlStatement st;
    QStringList marks;
    // Each id gets its own placeholder: ids {7, 9} give "ID in (:k0, :k1)" with k0=7 and k1=9.
    for (int i = 0; i < ids.size(); ++i) {
        const QString name = u"k"_s + QString::number(i);
        marks << u':' + name;
        st.bind(name, ids.at(i));
    }
    st.sql =
        kColumns
        + (marks.isEmpty() ? u" where 0=1"_s : u" where ID in ("_s + marks.join(u", "_s) + u')')
        + u" order by txtime, ID"_s;
    return st;
}

SqlStatement ScheduleList::All()
{
    return {kColumns + u" order by txtime, ID"_s, {}};
}

ScheduleEntry FindScheduleEntry(Db &db, qint64 id)
{
    Query q(db, kColumns + u" where ID=:a"_s);
    q.bind(u"a"_s, id);
    return q.first() ? ReadEntry(q) : ScheduleEntry{};
}

qint64 AddScheduleEntry(Db &db, const QDateTime &when, const QString &text)
{
    Transaction tx(db);
    Query q(db, u"insert into t_rc(txtime, bz) values(:a, :b)"_s);
    q.bind(u"a"_s, when).bind(u"b"_s, text).exec();
    const qint64 id = q.lastInsertId();
    tx.commit();
    return id;
}

void UpdateScheduleEntry(Db &db, qint64 id, const QDateTime &when, const QString &text)
{
    Transaction tx(db);
    Query update(db, u"update t_rc set txtime=:a, bz=:b where ID=:c"_s);
    update.bind(u"a"_s, when).bind(u"b"_s, text).bind(u"c"_s, id).exec();
    // Deleted meanwhile (another window or another computer): nothing was saved.
    if (update.rowsAffected() != 1)
        throw UserError(u"操作失败"_s);
    tx.commit();
}

void DeleteScheduleEntry(Db &db, qint64 id)
{
    Transaction tx(db);
    Query(db, u"delete from t_rc where ID=:a"_s).bind(u"a"_s, id).exec();
    tx.commit();
}

namespace {
QDateTime WholeSecond(const QDateTime &dt)
{
    // Drops the milliseconds so times compare by the second: 10:00:05.730 becomes 10:00:05.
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
    // A second tick within the same second would query the empty interval (m_last, now], so it
    // returns at once.
    if (now == m_last)
        return {};
    Query q(db,
            u"select ID, txtime, bz from t_rc_cx where txtime > :a and txtime <= :b "
            "order by txtime"_s);
    q.bind(u"a"_s, m_last).bind(u"b"_s, now).exec();
    QList<ScheduleEntry> out;
    while (q.next())
        out.append(ReadEntry(q));
    m_last = now;
    return out;
}

} // namespace mv
