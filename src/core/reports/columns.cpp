#include "core/reports/columns.h"

#include <charconv>
#include <cmath>

#include <QDate>
#include <QStringEncoder>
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

// The cents of x as its money text rounds them, when the binary product tells them for certain:
// |x| under 1e9 (where x * 100 is off by less than 1e-5) and x * 100 more than a thousandth away
// from a half. Other values are left to the text.
bool CertainCents(double x, qint64 &cents)
{
    if (!(std::fabs(x) < 1e9))
        return false;
    const double y = x * 100.0;
    const double whole = std::floor(y);
    const double fraction = y - whole;
    if (std::fabs(fraction - 0.5) < 1e-3)
        return false;
    cents = qint64(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

// Whole numbers within this are exact in a double and need no exponent.
constexpr double kPlainInteger = 1e15;

const QString &TextOf(const QVariant &value)
{
    return *static_cast<const QString *>(value.constData());
}

void AppendInteger(QByteArray &out, qint64 v)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end - digits);
}

void AppendCents(QByteArray &out, qint64 cents)
{
    if (cents < 0) {
        out.append('-');
        cents = -cents;
    }
    AppendInteger(out, cents / 100);
    const int rest = int(cents % 100);
    const char tail[3] = {'.', char('0' + rest / 10), char('0' + rest % 10)};
    out.append(tail, 3);
}

// As QString::toUtf8() encodes, straight into `out`. A lone surrogate, which the encoder writes
// as U+FFFD, is left to toUtf8() and its '?'.
void AppendUtf8(QByteArray &out, QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype at = out.size();
    out.resize(at + encoder.requiredSpace(text.size()));
    const char *end = encoder.appendToBuffer(out.data() + at, text);
    out.truncate(end - out.constData());
    if (encoder.hasError()) {
        out.truncate(at);
        out.append(text.toUtf8());
    }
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
        // Half up to the cent, as the till rounds money: a line of 14.985 reads 14.99.
        return Fixed(RoundCents(value.toDouble()), 2);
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
    return Fixed(RoundCents(sum), 2);
}

void AppendFormatted(QByteArray &out, const QVariant &value, ColumnFormat format)
{
    if (!value.isValid() || value.isNull())
        return;
    const int type = value.typeId();
    switch (format) {
    case ColumnFormat::Text:
        if (type == QMetaType::QString) {
            AppendUtf8(out, TextOf(value));
            return;
        }
        if (type == QMetaType::LongLong || type == QMetaType::Int) {
            AppendInteger(out, value.toLongLong());
            return;
        }
        break;
    case ColumnFormat::Integer: {
        const double x = value.toDouble();
        if (std::fabs(x) < kPlainInteger) {
            AppendInteger(out, std::llround(x));
            return;
        }
        break;
    }
    case ColumnFormat::Money: {
        qint64 cents = 0;
        if (CertainCents(value.toDouble(), cents)) {
            AppendCents(out, cents);
            return;
        }
        break;
    }
    case ColumnFormat::Date:
    case ColumnFormat::DateTime:
        if (type == QMetaType::QString && IsStoredDateTime(TextOf(value))) {
            const QStringView text = TextOf(value);
            AppendUtf8(out, format == ColumnFormat::Date ? text.left(10) : text);
            return;
        }
        break;
    default:
        break;
    }
    out.append(FormatValue(value, format).toUtf8());
}

std::optional<double> ShownNumber(const QVariant &value, ColumnFormat format)
{
    if (!IsNumeric(format) || format == ColumnFormat::Percent || !value.isValid() || value.isNull())
        return std::nullopt;
    if (format == ColumnFormat::Money) {
        qint64 cents = 0;
        if (CertainCents(value.toDouble(), cents))
            return double(cents) / 100.0;
    } else if (format == ColumnFormat::Integer) {
        const double x = value.toDouble();
        if (std::fabs(x) < kPlainInteger)
            return double(std::llround(x));
    }
    bool ok = false;
    const double number = FormatValue(value, format).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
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
