#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/data/db.h"

namespace mv::test {

// Results as text that reads the same on both engines: a number as its shortest decimal text
// (80, 12.5, -0.3), whatever type the engine gives it; NULL as "-"; text as it is. Dates are text
// on both engines and come out as stored ("2026-05-01 09:30:15").
QString ValueText(const QVariant &value);

// The first row of `sql`, its columns joined with `separator`; "" when there is no row.
QString RowText(Db &db, const QString &sql, const QString &separator = QStringLiteral("/"));
// Every row of `sql` the same way, in the order the statement gives them.
QStringList RowsText(Db &db, const QString &sql, const QString &separator = QStringLiteral("/"));

} // namespace mv::test
