/*
 * Lists one day's bookings on the shared query window. Spec sets the title by mode, openingSearch
 * chooses the day and runs the search, and buildSql turns the chosen period into the booking list
 * query.
 */
#include "ui/booking/f_yy_list.h"

#include "core/booking/booking.h"
#include "core/data/clock.h"
#include "ui/context/appcontext.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindowSpec Tt_yy_list::Spec(int mode)
{
    QueryWindowSpec spec;
    spec.title = mode == Tomorrow ? u"明日预约"_s : u"预约日程"_s;
    spec.columns = BookingList::Columns();
    spec.countColumn = u"member"_s;
    spec.gridSize = QSize(900, 440);
    return spec;
}

Tt_yy_list::Tt_yy_list(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(mode), mode, parent)
{
    setObjectName(u"Tt_yy_list"_s);
}

void Tt_yy_list::openingSearch()
{
    QDate day = m_day;
    // An unset m_day is an invalid QDate, and that is what sends the choice to the clock.
    if (!day.isValid())
        day = context().clock().today().addDays(mode() == Tomorrow ? 1 : 0);
    setPeriod(DayPeriod(day, day));
    search();
}

SqlStatement Tt_yy_list::buildSql(const QuerySearch &search)
{
    return BookingList::Between(search.period);
}

} // namespace mv
