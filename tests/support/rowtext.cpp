/*
 * Renders query results as plain text for comparisons in tests. RowsText runs the statement and
 * turns each column of each row into text through ValueText, joining the columns with the
 * separator; RowText keeps only the first row.
 */
#include "rowtext.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace mv::test {

QString ValueText(const QVariant &value)
{
    if (value.isNull())
        return u"-"_s;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // With 'g' and 15 significant digits, trailing zeros drop: 80.0 gives "80" and 12.5 gives
        // "12.5".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? u"1"_s : u"0"_s;
    default:
        return value.toString();
    }
}

QStringList RowsText(Db &db, const QString &sql, const QString &separator)
{
    Query q(db, sql);
    q.exec();
    QStringList rows;
    while (q.next()) {
        const int columns = q.raw().record().count();
        QStringList fields;
        for (int i = 0; i < columns; ++i)
            fields << ValueText(q.raw().value(i));
        rows << fields.join(separator);
    }
    return rows;
}

QString RowText(Db &db, const QString &sql, const QString &separator)
{
    const QStringList rows = RowsText(db, sql, separator);
    // A statement that returns no row yields an empty string rather than failing.
    return rows.isEmpty() ? QString() : rows.first();
}

} // namespace mv::test
