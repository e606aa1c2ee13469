#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/reports/columns.h"
#include "core/reports/periods.h"
#include "core/reports/saledetail.h"

namespace mv {

// A check box of a bill list that narrows the search: ticking it admits the rows of its
// condition (SQL written by the program, no value of the operator's in it).
struct BillTypeBox
{
    QString objectName; // "cxchckbx1"
    QString caption;    // "现金结算"
    QString condition;  // over the list's view
};

// The bill catalogue "单据目录": the bill headers of a period (t_header).
namespace BillCatalogue {

// Who opened the catalogue; the value decides the first list.
enum Mode {
    FromMainWindow = 1,    // every bill of the period
    FromSale = 2,          // the retail sales and returns of the period
    FromReturn = 3,        // as FromSale
    FromIncomeExpense = 6, // one bill (value = its bseqid)
    FromCashBox = 10,      // the bills of one cash-box handover (value = its time stamp)
};

// "按[往来单位]", "按[流水号]", "按[仓库]", "按[经办人]".
const QStringList &ModeCaptions();
inline constexpr int kModes = 4;
inline constexpr int kIdMode = 1; // "按[流水号]" takes whole numbers only
const QList<ColumnSpec> &Columns();

// The five boxes in their order: "现金结算" (retail sales settled without points and without
// use counts), "积分结算", "消费次数结算", "零售出库", "零售退回". Ticked boxes are joined by "or".
const QList<BillTypeBox> &TypeBoxes();

// The first list. Throws UserError for a mode the catalogue does not know.
SqlStatement OpeningQuery(int mode, const Period &period, const QVariant &value);

// "查询": the search condition, the period and, when boxes are ticked, any of their conditions.
// An empty bill number drops the condition, and so does an empty fuzzy text (an exact one
// matches an empty column). `typeConditions` are TypeBoxes() conditions. Throws UserError
// for text in the bill-number mode and for a condition that is no box's.
SqlStatement Search(const SearchRequest &request, const QStringList &typeConditions);

// The same bills for the footer, straight from t_bill_header (joining a name table only when the
// search reads it): the summed columns. Same errors as the queries.
SqlStatement OpeningTotals(int mode, const Period &period, const QVariant &value);
SqlStatement SearchTotals(const SearchRequest &request, const QStringList &typeConditions);

} // namespace BillCatalogue

} // namespace mv
