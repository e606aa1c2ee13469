#include "core/data/datetime.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
const QString kFormat = u"yyyy-MM-dd HH:mm:ss"_s;
}

QString DateTimeText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(kFormat) : QString();
}

QString DateText(const QDate &d)
{
    return d.isValid() ? d.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s : QString();
}

QDateTime ParseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, kFormat);
    if (dt.isValid())
        return dt;
    dt = QDateTime::fromString(t, Qt::ISODate);
    if (dt.isValid())
        return dt;
    const QDate d = QDate::fromString(t.left(10), u"yyyy-MM-dd"_s);
    if (t.size() == 10 && d.isValid())
        return d.startOfDay();
    return {};
}

QDate ParseTypedDate(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u'/', u'-').replace(u'.', u'-');
    if (t.size() == 8 && !t.contains(u'-'))
        return QDate::fromString(t, u"yyyyMMdd"_s);
    return QDate::fromString(t, u"yyyy-M-d"_s);
}

DayRange StartupDayRange(const QDate &day)
{
    const QString d = day.toString(u"yyyy-MM-dd"_s);
    return {d + u" 00:00:01"_s, d + u" 23:59:59"_s};
}

DayRange QueryDayRange(const QDate &from, const QDate &to)
{
    return {from.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s,
            to.toString(u"yyyy-MM-dd"_s) + u" 23:59:59"_s};
}

} // namespace mv
