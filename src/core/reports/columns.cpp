#include "core/reports/columns.h"

#include <cmath>

#include "core/data/datetime.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

bool HiddenFromReports(const QString &field)
{
    static const QStringList hidden = {u"pass"_s, u"xfmm"_s, u"cfmm"_s, u"jpg"_s};
    return hidden.contains(field, Qt::CaseInsensitive);
}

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
        const QDateTime dt = ParseDateTime(value.toString());
        return dt.isValid() ? dt.toString(u"yyyy-MM-dd"_s) : value.toString();
    }
    case ColumnFormat::DateTime: {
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
