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

// The opening query. Mode 1: the period; 2: one item (value = goodsid) in the period; 3 and 6:
// one business day (value = that fsrq); 4 and 7: one cashier (value = userid) in the period;
// 5: one salesperson (value = cxyid) in the period.
SqlStatement OpeningQuery(int mode, const Period &period, const QVariant &value);

// The search of "查询" and of the category tree. Throws UserError when the id mode gets text
// that is not a whole number.
SqlStatement Search(const SearchRequest &request);

// The same lines for the footer, straight from t_bill_detail (with the item table only when the
// search reads it): the columns total, amount and jjtc. Same errors as the queries.
SqlStatement OpeningTotals(int mode, const Period &period, const QVariant &value);
SqlStatement SearchTotals(const SearchRequest &request);

} // namespace SaleLineDetail

} // namespace mv
