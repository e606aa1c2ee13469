#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/data/sqltext.h"
#include "core/reports/columns.h"
#include "core/reports/periods.h"
#include "core/reports/retailstats.h"

namespace mv {

class Db;

// "营业审计": per operator over a period, from the money journal, what an owner looks at when
// money goes missing: lines deleted and slips emptied, price cuts and gifts, whole-bill discounts
// and round-offs, drawer openings without a sale, returns, member balances changed by hand and
// reprints. The owner's right; the till's cashier does not see it.
inline const QString kAuditRight = QStringLiteral("营业审计");

namespace BusinessAudit {
// The search modes in list order: by operator name, by till.
enum Mode { ByOperator = 0, ByTill = 1 };
const QStringList &ModeCaptions();
const QList<ColumnSpec> &Columns();
// One row per operator (userid, username) with entries in the period; `text` narrows to the
// operators (or tills) containing it, or equal to it when `exact`. Every value is bound.
SqlStatement Search(const Period &period, int mode, const QString &text, bool exact);
// The entries behind a row: every audited entry of operator `userId` in the period, oldest first.
const QList<ColumnSpec> &EntryColumns();
SqlStatement EntriesOf(const Period &period, qint64 userId);
// Counts of audited entries per day of the period (day, count), for the chart.
SqlStatement CountsPerDay(const Period &period);
// The chart of those counts, one bar per day. Throws DbError.
RetailStats::ChartData Chart(Db &db, const Period &period);
} // namespace BusinessAudit

} // namespace mv
