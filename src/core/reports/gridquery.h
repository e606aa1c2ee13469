#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "core/data/sqltext.h"
#include "core/reports/columns.h"

namespace mv {

class Db;

// A count and the sums of the summed columns (per column; 0 for columns not summed).
struct GridTotals
{
    qint64 count = 0;
    QList<double> sums;
};

// The SQL side of a list grid, built over the window's statement: the count and the sums in one
// aggregate statement, the same per group, and the statement in its shown order (by the group
// first, then by the sort column). Field names come from the program's column lists and are
// quoted as identifiers; the statement's own binds are passed on.
class GridQuery
{
public:
    GridQuery() = default;
    GridQuery(QList<ColumnSpec> columns, QString groupField);

    // Throws DbError.
    GridTotals totals(Db &db, const SqlStatement &statement) const;
    // Per group, keyed by groupKey() of the group value. Empty without a group field. Throws
    // DbError.
    QHash<QString, GridTotals> groupTotals(Db &db, const SqlStatement &statement) const;
    // `sortColumn` indexes the columns; -1 (or out of range) keeps the statement's own order
    // within the groups. With `fields`, only those result columns are selected, so that SQLite
    // can leave out the joins of a view that no selected column reads.
    SqlStatement ordered(const SqlStatement &statement,
                         int sortColumn,
                         bool ascending,
                         const QStringList &fields = {}) const;

    // The names of the statement's result columns, as SQLite gives them, read without running
    // it. Throws DbError.
    static QStringList resultFields(Db &db, const SqlStatement &statement);
    // Those of `wanted` that the result has (compared without letter case, spelled as the result
    // spells them), in the order of `wanted`, each once.
    static QStringList presentFields(const QStringList &wanted, const QStringList &result);

    // The key a group value is known by: its text, with null apart from the empty text.
    static QString groupKey(const QVariant &value);
    // "field" as an SQL identifier, inner quotes doubled.
    static QString quoted(const QString &field);

private:
    QString aggregates() const;
    GridTotals read(const QVariantList &values) const;

    QList<ColumnSpec> m_columns;
    QString m_groupField;
    QList<int> m_summed;
};

} // namespace mv
