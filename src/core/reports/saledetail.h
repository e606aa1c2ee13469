#pragma once

#include <QStringList>

#include "core/reports/columns.h"
#include "core/reports/periods.h"

namespace mv {

// What an operator asked a query window for.
struct SearchRequest
{
    Period period;
    int mode = 0;           // index of the search mode
    QString text;           // the search text, trimmed by the caller or not: it is trimmed here
    bool fuzzy = true;      // "模糊查询" or "精确查询"
    QStringList categories; // the chosen category and all below it; empty for "全部"
};

// The retail line detail: the lines of retail sales and returns.
namespace SaleLineDetail {

// Search modes, in list order, and the column each matches.
const QStringList &
ModeCaptions(); // "按[拼音码]", "按[代号]", "按[商品名称]", "按[条码]", "按[自编码]"
inline constexpr int kModes = 5;
inline constexpr int kIdMode = 1; // "按[代号]" takes whole numbers only
const QList<ColumnSpec> &Columns();

// How the detail is opened: from the main window, or by a summary's drill-down on one of its
// rows, with the row's value. The numbers are the window's opening modes.
enum class Opening : int {
    MainWindow = 1,     // the period
    Item = 2,           // one item (value = goodsid) in the period
    Day = 3,            // one business day (value = that fsrq), from the day summary
    Cashier = 4,        // one cashier (value = userid) in the period
    Salesperson = 5,    // one salesperson (value = the cxyid) in the period
    TakingsDay = 6,     // one business day, from the daily takings
    TakingsCashier = 7, // one cashier, from the cashiers' takings
};
// Whether the opening's value is a business day (the period is that day).
bool OpensOnDay(Opening kind);

// The opening query of `kind`.
SqlStatement OpeningQuery(Opening kind, const Period &period, const QVariant &value);

// The search of "查询" and of the category tree. Throws UserError when the id mode gets text
// that is not a whole number.
SqlStatement Search(const SearchRequest &request);

// The same lines for the footer, straight from t_bill_detail (with the item table only when the
// search reads it): the columns total, amount and jjtc. Same errors as the queries.
SqlStatement OpeningTotals(Opening kind, const Period &period, const QVariant &value);
SqlStatement SearchTotals(const SearchRequest &request);

} // namespace SaleLineDetail

} // namespace mv
