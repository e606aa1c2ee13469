/*
 * Builds the SQL for a list grid on top of the window's statement, which it always wraps as a
 * subquery named q. There is one aggregate select for the total count and the sums of the summed
 * columns, and the same select grouped by the group field. A zero-row select reads the result
 * column names, and an outer select orders by the group and then by the sort column. The
 * constructor records which columns are summed; aggregates() and read() both walk that list, so
 * the k-th sum in a result row lands in the k-th summed column's slot.
 */
#include "core/reports/gridquery.h"

#include <QSqlRecord>

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Every select built here wraps the same statement text, so the statement's named binds apply
// unchanged.
void BindAll(Query &q, const SqlStatement &statement)
{
    for (const auto &[name, value] : statement.binds)
        q.bind(name, value);
}

QString From(const SqlStatement &statement)
{
    return u" from ("_s + statement.sql + u") q"_s;
}

} // namespace

GridQuery::GridQuery(QList<ColumnSpec> columns, QString groupField)
    : m_columns(std::move(columns))
    , m_groupField(std::move(groupField))
{
    // m_summed holds column indexes in column order; aggregates() emits the sums in this order and
    // read() depends on it.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).summed)
            m_summed << i;
}

QString GridQuery::quoted(const QString &field)
{
    QString f = field;
    // Example: a field a"b becomes "a""b", so a name cannot end the identifier early.
    return u'"' + f.replace(u'"', u"\"\""_s) + u'"';
}

QString GridQuery::groupKey(const QVariant &value)
{
    // A null value gets a key that begins with a control character, so a null group and a group of
    // empty text stay apart in the hash.
    return value.isNull() ? u"\u0001null"_s : value.toString();
}

QString GridQuery::aggregates() const
{
    QStringList parts{u"count(*)"_s};
    for (int i : m_summed)
        parts << u"sum("_s + quoted(m_columns.at(i).field) + u')';
    return parts.join(u", "_s);
}

GridTotals GridQuery::read(const QVariantList &values) const
{
    GridTotals t;
    t.sums.fill(0.0, m_columns.size());
    // values[0] is count(*) and values[1 + k] is the sum of the k-th summed column; a null sum, as
    // over no rows, converts to 0.
    t.count = values.value(0).toLongLong();
    for (int k = 0; k < m_summed.size(); ++k)
        t.sums[m_summed.at(k)] = values.value(1 + k).toDouble();
    return t;
}

GridTotals GridQuery::totals(Db &db, const SqlStatement &statement) const
{
    // Count and sums in one pass of the database, whatever the number of rows.
    Query q(db, u"select "_s + aggregates() + From(statement));
    BindAll(q, statement);
    // An aggregate select without group by yields one row, so this only guards; it gives a zero
    // count and zero sums.
    if (!q.first()) {
        GridTotals none;
        none.sums.fill(0.0, m_columns.size());
        return none;
    }
    QVariantList values;
    // Indexes 0 through m_summed.size(): the count, then one value per summed column.
    for (int i = 0; i <= m_summed.size(); ++i)
        values << q.raw().value(i);
    return read(values);
}

QHash<QString, GridTotals> GridQuery::groupTotals(Db &db, const SqlStatement &statement) const
{
    QHash<QString, GridTotals> out;
    if (m_groupField.isEmpty())
        return out;
    const QString key = quoted(m_groupField);
    Query q(db,
            u"select "_s + key + u", "_s + aggregates() + From(statement) + u" group by "_s + key);
    BindAll(q, statement);
    q.exec();
    while (q.next()) {
        QVariantList values;
        // Column 0 is the group value, so the count and sums start at 1; they are collected from
        // there so read() sees its usual layout.
        for (int i = 1; i <= m_summed.size() + 1; ++i)
            values << q.raw().value(i);
        out.insert(groupKey(q.raw().value(0)), read(values));
    }
    return out;
}

QStringList GridQuery::resultFields(Db &db, const SqlStatement &statement)
{
    // Prepared and stepped once: a limit of nothing ends before the first row is looked for.
    Query q(db, u"select * from ("_s + statement.sql + u") q limit 0"_s);
    BindAll(q, statement);
    q.exec();
    const QSqlRecord record = q.raw().record();
    QStringList out;
    out.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        out << record.fieldName(i);
    return out;
}

QStringList GridQuery::presentFields(const QStringList &wanted, const QStringList &result)
{
    QStringList out;
    for (const QString &w : wanted)
        for (const QString &r : result)
            if (r.compare(w, Qt::CaseInsensitive) == 0) {
                // The break stops at the first matching result column, and a result column that
                // several wanted names match is added only once.
                if (!out.contains(r, Qt::CaseInsensitive))
                    out << r;
                break;
            }
    return out;
}

SqlStatement GridQuery::ordered(const SqlStatement &statement,
                                int sortColumn,
                                bool ascending,
                                const QStringList &fields) const
{
    QStringList keys;
    if (!m_groupField.isEmpty())
        keys << quoted(m_groupField) + u" asc"_s;
    // The group key comes first so each group's rows stay together, and the sort column orders
    // only within a group. Example: group field lb, column 2 descending gives order by "lb" asc,
    // "<field of column 2>" desc.
    if (sortColumn >= 0 && sortColumn < m_columns.size())
        keys << quoted(m_columns.at(sortColumn).field) + (ascending ? u" asc"_s : u" desc"_s);
    // With nothing to order and nothing to narrow, the statement is returned as it is and is not
    // wrapped.
    if (keys.isEmpty() && fields.isEmpty())
        return statement;
    QStringList selected;
    for (const QString &f : fields)
        selected << quoted(f);
    SqlStatement out = statement;
    out.sql = u"select "_s + (selected.isEmpty() ? u"*"_s : selected.join(u", "_s)) + u" from ("_s
              + statement.sql + u") q"_s;
    if (!keys.isEmpty())
        out.sql += u" order by "_s + keys.join(u", "_s);
    return out;
}

} // namespace mv
