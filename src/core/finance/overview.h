#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

#include "core/data/sqltext.h"
#include "core/reports/columns.h"
#include "core/reports/periods.h"

namespace mv {

// "收支明细一览": the income and expense records (t_sz_detail_detail), grouped by category.
namespace IncomeExpense {

// The grid's columns; the hidden grouping column is GroupColumn.
const QList<ColumnSpec> &Columns();
inline const QString GroupColumn = QStringLiteral("szlb");

// Search modes in list order: "按[拼音码]", "按[供货单位]", "按[代号]" (whole numbers only).
const QStringList &ModeCaptions();
inline constexpr int kIdMode = 2;

// The opening modes and the value each reads.
enum Mode : int {
    Today = 1,         // main window: the period
    OfAccount = 2,     // account list: value = the account name, all dates
    BankMovements = 3, // bank editor: deposits, withdrawals and the pseudo-customer's records
    Borrowing = 4,     // value = the counterparty's name, all dates
    Lending = 5,
    OtherIncome = 6,
    OtherExpense = 7,
};
SqlStatement OpeningQuery(int mode, const Period &period, const QString &value);

// "查询" over the period. Throws UserError when the code mode gets text that is not a whole
// number. An exact code search with an empty code lists the records without counterparty.
SqlStatement Search(const Period &period, int mode, const QString &text, bool exact);

// The window a row's item opens: the cash-box history, the bill catalogue or nothing.
enum class RowTarget { None, CashBoxHistory, BillCatalogue };
RowTarget TargetOf(const QString &szxm);

} // namespace IncomeExpense

} // namespace mv
