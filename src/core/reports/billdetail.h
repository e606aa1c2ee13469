#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/reports/billcatalogue.h"
#include "core/reports/columns.h"
#include "core/reports/periods.h"
#include "core/reports/saledetail.h"

namespace mv {

class Db;

// The bill line detail "单据明细": the lines of the bills of a period (t_detail), of every
// business type.
namespace BillLineDetail {

enum Mode {
    FromMainWindow = 1, // every line of the period
    FromCatalogue = 2,  // the lines of one bill (value = its bseqid)
};

// "按[拼音码]", "按[代号]", "按[流水号]", "按[商品名称]", "按[往来单位]", "按[仓库]", "按[经办人]",
// "按[条码]", "按[自编码]".
const QStringList &ModeCaptions();
inline constexpr int kModes = 9;
// The two modes that take whole numbers only.
bool IsIdMode(int mode);
const QList<ColumnSpec> &Columns();

// "零售出库" and "零售退回"; ticked boxes are joined by "or".
const QList<BillTypeBox> &TypeBoxes();

// The first list. Throws UserError for a mode the window does not know.
SqlStatement OpeningQuery(int mode, const Period &period, const QVariant &value);

// "查询": the search condition, the period and, when boxes are ticked, any of their conditions.
// An empty text in the two number modes drops the condition, and so does an empty fuzzy text
// (an exact one matches an empty column). Throws UserError for text in a number mode and
// for a condition that is no box's.
SqlStatement Search(const SearchRequest &request, const QStringList &typeConditions);

// The same lines for the footer, straight from t_bill_detail (joining the item, customer or
// operator only when the search reads it): the columns total and amount.
SqlStatement OpeningTotals(int mode, const Period &period, const QVariant &value);
SqlStatement SearchTotals(const SearchRequest &request, const QStringList &typeConditions);

// The lines of one bill for a report: the columns above, then the view's other columns (which a
// template may use by name), secrets and pictures left out. No rows when the bill has no line.
// Throws DbError.
TableData LinesOf(Db &db, qint64 bseqid, const QString &title);

} // namespace BillLineDetail

} // namespace mv
