#pragma once

#include <QString>
#include <QStringList>

namespace mv {

// The rows a set-wise statement writes at most; a longer set goes in several statements, so that
// a connection keeps at most this many shapes of each statement.
inline constexpr qsizetype kRowsPerStatement = 16;

// The placeholder name of `column` in row `row` of a multi-row VALUES: "<column><row>".
QString RowParameter(const QString &column, qsizetype row);

// "(:a0, :b0), (:a1, :b1), ...": `rows` rows of a VALUES list, one named placeholder per column
// and row (RowParameter), every value bound. Where `types` names a type for a column (same
// order; empty for none), its placeholders are cast to it: a VALUES list outside an INSERT gives
// the server no column to take the parameters' types from.
QString ValuesRows(const QStringList &columns, qsizetype rows, const QStringList &types = {});

} // namespace mv
