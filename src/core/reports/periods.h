#pragma once

#include <QDateTime>
#include <QStringList>

namespace mv {

struct Period
{
    QDateTime start;
    QDateTime end;
};

// The period presets of the query windows, in their list order: "指定时间段", "昨天", "前天",
// "7天", "30天", "本月", "上月", "前月", "本年", "去年", "前年".
const QStringList &PeriodPresetNames();

// The period a preset gives at `now`; preset 0 keeps `current`. In every case the start is
// moved to 00:00:00 and the end to 23:59:59 of their days.
Period ApplyPeriodPreset(int preset, const Period &current, const QDateTime &now);

// Whole days: from 00:00:00 of `from` to 23:59:59 of `to`.
Period DayPeriod(const QDate &from, const QDate &to);

} // namespace mv
