/*
 * Converts between QDate/QDateTime and the stored text "yyyy-MM-dd HH:mm:ss", and builds text
 * bounds for day ranges. Parsing the stored form first checks separators and digits by hand, then
 * falls back to Qt's format parser, then ISO, then a bare date.
 */
#include "core/data/datetime.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
const QString kFormat = u"yyyy-MM-dd HH:mm:ss"_s;

// Reads `count` ASCII digits at `from`; -1 when any of them is not a digit.
int Digits(QStringView t, qsizetype from, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = t[from + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        // Builds the number digit by digit: "1990" gives 1, 19, 199, 1990.
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd" at the start of `t`, or an invalid date.
QDate DatePrefix(QStringView t)
{
    if (t.size() < 10 || t[4] != u'-' || t[7] != u'-')
        return {};
    const int y = Digits(t, 0, 4), m = Digits(t, 5, 2), d = Digits(t, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    // Separators and digits are checked, but the ranges are not; QDate rejects a month like 13, so
    // the result is invalid.
    return QDate(y, m, d);
}

// "HH:mm:ss" at `from`, or an invalid time.
QTime TimeAt(QStringView t, qsizetype from)
{
    // The exact length means nothing may follow the seconds.
    if (t.size() != from + 8 || t[from + 2] != u':' || t[from + 5] != u':')
        return {};
    const int h = Digits(t, from, 2), mi = Digits(t, from + 3, 2), s = Digits(t, from + 6, 2);
    if (h < 0 || mi < 0 || s < 0)
        return {};
    return QTime(h, mi, s);
}
} // namespace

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
    // The stored form, read by hand: the general format parser costs several times as much.
    if (t.size() == 19 && t[10] == u' ') {
        const QDate d = DatePrefix(t);
        const QTime tm = TimeAt(t, 11);
        if (d.isValid() && tm.isValid())
            return QDateTime(d, tm);
    }
    QDateTime dt = QDateTime::fromString(t, kFormat);
    if (dt.isValid())
        return dt;
    dt = QDateTime::fromString(t, Qt::ISODate);
    if (dt.isValid())
        return dt;
    const QDate d = QDate::fromString(t.left(10), u"yyyy-MM-dd"_s);
    // Only a bare ten-character date gets this far; a longer text with a bad time stays invalid.
    if (t.size() == 10 && d.isValid())
        return d.startOfDay();
    return {};
}

QDate ParseTypedDate(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u'/', u'-').replace(u'.', u'-');
    // Eight digits with no separator, as in "19900501", are read as one packed date.
    if (t.size() == 8 && !t.contains(u'-'))
        return QDate::fromString(t, u"yyyyMMdd"_s);
    // Single-digit month and day are allowed, so "1990.5.1", once its dots become dashes, parses.
    return QDate::fromString(t, u"yyyy-M-d"_s);
}

QDate ParseDate(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.size() == 10 || (t.size() > 10 && (t[10] == u' ' || t[10] == u'T'))) {
        return DatePrefix(t);
    }
    return {};
}

DayRange StartupDayRange(const QDate &day)
{
    const QString d = day.toString(u"yyyy-MM-dd"_s);
    // DateText stores date-only values at 00:00:00, so they fall outside this range.
    return {d + u" 00:00:01"_s, d + u" 23:59:59"_s};
}

DayRange QueryDayRange(const QDate &from, const QDate &to)
{
    return {from.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s,
            to.toString(u"yyyy-MM-dd"_s) + u" 23:59:59"_s};
}

} // namespace mv
