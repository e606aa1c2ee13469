#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

#include "core/reports/columns.h"
#include "core/reports/periods.h"
#include "core/reports/saledetail.h"

namespace mv {

// "会员消费汇总": one row per member over a period (view t_member_hz). Members whose lines sum to
// no amount (sales and returns that cancel) are left out.
namespace MemberSalesSummary {

const QList<ColumnSpec> &Columns();
// Every member of the period.
SqlStatement Between(const Period &period);
// One member (by card) in the period: the list's "销售汇总".
SqlStatement OfCard(const QString &card, const Period &period);

} // namespace MemberSalesSummary

// "会员消费明细": the bill lines of members (view t_member_detail).
namespace MemberSalesDetail {

const QList<ColumnSpec> &Columns();
// "按[卡号]", "按[拼音码]", "按[会员]", "按[手机号码]".
const QStringList &ModeCaptions();

// The opening query. 1, 4, 5: every line of the period; 2: one member (value = memberid) in the
// period; 3: one member (value = memberid) of all dates; 6: one bill (value = bseqid).
SqlStatement OpeningQuery(int mode, const Period &period, const QVariant &value);
// "查询" and the category tree: retail sales and returns of the period that match the text.
SqlStatement Search(const SearchRequest &request);

} // namespace MemberSalesDetail

} // namespace mv
