/*
 * Rounding, formatting and validation of the till's numbers. The rounding helpers pass a value
 * through its fixed-decimal text, so the double that comes back is the one nearest that text.
 * RoundCents and DiscountedReceivable build on Round6 and HalfUp. ReadNumberBox checks typed text
 * against NumberBound and Round6, and CheckComputed checks computed figures against the same
 * bounds.
 */
#include "core/text/numbers.h"

#include <cmath>

#include "core/fielderror.h"

namespace mv {

double Round6(double x)
{
    // The result is the double nearest the six-decimal text, so 0.1 + 0.2 (0.30000000000000004)
    // comes back as 0.3.
    return QString::number(x, 'f', 6).toDouble();
}

double RoundPoints(double x)
{
    return QString::number(x, 'f', 2).toDouble();
}

double HalfUp(double x)
{
    const double whole = std::trunc(x);
    // For 2.5 the whole part is 2 and the fraction is 0.5, giving 3. For -2.5 the fraction is
    // -0.5, which is below 0.5, giving -2.
    return (x - whole >= 0.5) ? whole + 1.0 : whole;
}

double DiscountedReceivable(double total, double percent)
{
    // With total 10.05 and percent 95 the product 954.75 stays 954.75 after Round6. HalfUp makes
    // it 955, and dividing by 100 gives 9.55.
    return HalfUp(Round6(percent * total)) / 100.0;
}

double RoundCents(double x)
{
    // The magnitude is rounded and the sign is put back afterwards, because HalfUp alone would
    // truncate a negative half toward zero.
    const double hundredths = HalfUp(Round6(std::abs(x) * 100.0)) / 100.0;
    return x < 0 ? -hundredths : hundredths;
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
    // -0.0 compares equal to 0.0, so negative zero also gives "0".
    if (x == 0.0 || std::isnan(x))
        return QStringLiteral("0");
    return QString::number(x, 'g', 15);
}

double NumberBound(NumberKind kind)
{
    switch (kind) {
    case NumberKind::Quantity:
        return 1e6;
    case NumberKind::Price:
        return 1e8;
    case NumberKind::Amount:
    case NumberKind::Points:
        break;
    }
    // Amount, Points and any value outside the enum share the largest bound.
    return 1e9;
}

double ReadNumberBox(const QString &text,
                     const QString &field,
                     const QString &label,
                     std::optional<double> empty,
                     NumberKind kind,
                     Sign sign)
{
    const QString t = text.trimmed();
    // An empty box without `empty` goes on to the conversion, which fails, so it gets the
    // not-a-number error.
    if (t.isEmpty() && empty)
        return *empty;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // isfinite refuses texts such as "inf" or "nan" that the conversion may accept.
    if (!ok || !std::isfinite(value))
        throw FieldError(field, label + QStringLiteral("必须是数字"));
    if (sign == Sign::NotNegative && value < 0)
        throw FieldError(field, label + QStringLiteral("不能是负数"));
    const double bound = NumberBound(kind);
    if (std::abs(value) > bound)
        throw FieldError(field, label + QStringLiteral("超出范围，不能超过") + PlainNumber(bound));
    // 1.1234567 rounds to 1.123457, which differs from the value, so it is refused. 1.5 is
    // unchanged and passes.
    if (Round6(value) != value)
        throw FieldError(field, label + QStringLiteral("最多只能有6位小数"));
    return value;
}

void CheckComputed(double value, NumberKind kind, const QString &what)
{
    // NaN fails isfinite, so it is refused like an out-of-range figure.
    if (!std::isfinite(value) || std::abs(value) > NumberBound(kind))
        throw UserError(what + QStringLiteral("超出范围，没有记账"));
}

} // namespace mv
