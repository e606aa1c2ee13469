#include "admin/schedule.h"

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

} // namespace mv
