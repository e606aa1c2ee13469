/*
 * Builds the placeholder names and VALUES text of multi-row statements; ValuesRows names every
 * placeholder through RowParameter, so callers bind with the same function.
 */
#include "core/data/valuesrows.h"

using namespace Qt::StringLiterals;

namespace mv {

QString RowParameter(const QString &column, qsizetype row)
{
    return column + QString::number(row);
}

QString ValuesRows(const QStringList &columns, qsizetype rows, const QStringList &types)
{
    QString out;
    // Columns {a, b}, 2 rows, types {"", "int"} give "(:a0, cast(:b0 as int)), (:a1, cast(:b1 as
    // int))".
    for (qsizetype r = 0; r < rows; ++r) {
        if (r > 0)
            out += u", "_s;
        out += u'(';
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c > 0)
                out += u", "_s;
            const QString placeholder = u':' + RowParameter(columns[c], r);
            // Columns past the end of `types` are left uncast.
            const QString type = c < types.size() ? types[c] : QString();
            out +=
                type.isEmpty() ? placeholder : u"cast("_s + placeholder + u" as "_s + type + u')';
        }
        out += u')';
    }
    return out;
}

} // namespace mv
