/*
 * Turns a query window's period preset into whole days at a given moment. Preset numbers follow
 * the order of PeriodPresetNames(), and every case of ApplyPeriodPreset ends in DayPeriod, so the
 * result always runs from the start of one day to the end of another.
 */
#include "core/reports/periods.h"

using namespace Qt::StringLiterals;

namespace mv {

const QStringList &PeriodPresetNames()
{
    // A name's index is the number ApplyPeriodPreset switches on: 0 keeps the current period and
    // 10 is the year before last.
    static const QStringList names = {u"指定时间段"_s,
                                      u"昨天"_s,
                                      u"前天"_s,
                                      u"7天"_s,
                                      u"30天"_s,
                                      u"本月"_s,
                                      u"上月"_s,
                                      u"前月"_s,
                                      u"本年"_s,
                                      u"去年"_s,
                                      u"前年"_s};
    return names;
}

Period DayPeriod(const QDate &from, const QDate &to)
{
    return {QDateTime(from, QTime(0, 0, 0)), QDateTime(to, QTime(23, 59, 59))};
}

Period ApplyPeriodPreset(int preset, const Period &current, const QDateTime &now)
{
    const QDate today = now.date();
    const QDate month(today.year(), today.month(), 1);
    const QDate year(today.year(), 1, 1);
    // Preset 0 and any unknown number keep these dates; only their times are snapped to whole
    // days.
    QDate start = current.start.date();
    QDate end = current.end.date();
    switch (preset) {
    case 1:
        start = end = today.addDays(-1);
        break;
    case 2:
        start = end = today.addDays(-2);
        break;
    case 3:
        // Today minus 6 through today is 7 days, counting today; preset 4 likewise gives 30 days.
        start = today.addDays(-6);
        end = today;
        break;
    case 4:
        start = today.addDays(-29);
        end = today;
        break;
    case 5:
        start = month;
        end = today;
        break;
    case 6:
        start = month.addMonths(-1);
        // The day before this month's first is the last day of the previous month, whatever that
        // month's length.
        end = month.addDays(-1);
        break;
    case 7:
        start = month.addMonths(-2);
        // Start plus its month's length minus one is the last day of the month two months back.
        end = start.addDays(start.daysInMonth() - 1);
        break;
    case 8:
        start = year;
        end = today;
        break;
    case 9:
        start = year.addYears(-1);
        end = year.addDays(-1);
        break;
    case 10:
        start = year.addYears(-2);
        // Start plus its year's length minus one is that year's last day, for leap years as well.
        end = start.addDays(start.daysInYear() - 1);
        break;
    default:
        break;
    }
    return DayPeriod(start, end);
}

} // namespace mv
