#include "core/reports/columns.h"

#include <cmath>

#include <QDate>
#include <QTime>

#include "core/data/datetime.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

bool HiddenFromReports(const QString &field)
{
    static const QStringList hidden = {u"pass"_s, u"xfmm"_s, u"cfmm"_s, u"jpg"_s};
    return hidden.contains(field, Qt::CaseInsensitive);
}

namespace {

// Whether `t` is a date-time in the stored form "yyyy-MM-dd HH:mm:ss" naming a real moment: it is
// then shown as it stands, without a trip through QDateTime and a format parser for every cell.
bool IsStoredDateTime(const QString &t)
{
    if (t.size() != 19 || t[4] != u'-' || t[7] != u'-' || t[10] != u' ' || t[13] != u':'
        || t[16] != u':')
        return false;
    int v[6] = {};
    const int at[6] = {0, 5, 8, 11, 14, 17};
    for (int k = 0; k < 6; ++k) {
        const int width = k == 0 ? 4 : 2;
        for (int i = 0; i < width; ++i) {
            const char16_t c = t[at[k] + i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v[k] = v[k] * 10 + (c - u'0');
        }
    }
    return QDate::isValid(v[0], v[1], v[2]) && QTime::isValid(v[3], v[4], v[5]);
}

} // namespace

QString FormatValue(const QVariant &value, ColumnFormat format)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (format) {
    case ColumnFormat::Text:
        return value.toString();
    case ColumnFormat::Integer:
        return QString::number(std::llround(value.toDouble()));
    case ColumnFormat::Money:
        return Fixed(value.toDouble(), 2);
    case ColumnFormat::Number:
        return PlainNumber(value.toDouble());
    case ColumnFormat::Date: {
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            if (IsStoredDateTime(text))
                return text.left(10);
        }
        const QDateTime dt = ParseDateTime(value.toString());
        return dt.isValid() ? dt.toString(u"yyyy-MM-dd"_s) : value.toString();
    }
    case ColumnFormat::DateTime: {
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            if (IsStoredDateTime(text))
                return text;
        }
        const QDateTime dt = ParseDateTime(value.toString());
        return dt.isValid() ? dt.toString(u"yyyy-MM-dd hh:mm:ss"_s) : value.toString();
    }
    case ColumnFormat::Flag:
        return value.toDouble() != 0.0 ? u"√"_s : QString();
    case ColumnFormat::Percent:
        return Fixed(value.toDouble(), 2) + u'%';
    }
    return value.toString();
}

QString FormatSum(double sum, ColumnFormat format)
{
    if (format == ColumnFormat::Integer)
        return QString::number(std::llround(sum));
    return Fixed(sum, 2);
}

bool IsNumeric(ColumnFormat format)
{
    return format == ColumnFormat::Integer || format == ColumnFormat::Money
           || format == ColumnFormat::Number || format == ColumnFormat::Percent;
}

double TableData::sum(int column) const
{
    double total = 0;
    for (const QVariantList &row : rows)
        total += row.value(column).toDouble();
    return total;
}

} // namespace mv
