#include "core/text/numbers.h"

#include <cmath>

#include "core/fielderror.h"

namespace mv {

double Round6(double x)
{
    return QString::number(x, 'f', 6).toDouble();
}

double RoundPoints(double x)
{
    return QString::number(x, 'f', 2).toDouble();
}

double HalfUp(double x)
{
    const double whole = std::trunc(x);
    return (x - whole >= 0.5) ? whole + 1.0 : whole;
}

double DiscountedReceivable(double total, double percent)
{
    return HalfUp(percent * total) / 100.0;
}

QString Fixed(double x, int decimals)
{
    QString s = QString::number(x, 'f', decimals);
    // "-0.00" reads oddly on a receipt; a value that rounds to zero is zero.
    if (s.startsWith(u'-') && s.toDouble() == 0.0)
        s.remove(0, 1);
    return s;
}

QString PlainNumber(double x)
{
    if (x == 0.0 || std::isnan(x))
        return QStringLiteral("0");
    return QString::number(x, 'g', 15);
}

double ReadNumberBox(const QString &text,
                     const QString &field,
                     const QString &label,
                     std::optional<double> empty)
{
    const QString t = text.trimmed();
    if (t.isEmpty() && empty)
        return *empty;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw FieldError(field, label + QStringLiteral("必须是数字"));
    return value;
}

} // namespace mv
