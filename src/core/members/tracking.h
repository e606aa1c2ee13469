#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/reports/columns.h"
#include "core/reports/periods.h"
#include "core/reports/saledetail.h"

namespace mv {

// The member journal window "会员跟踪" over t_member_gz_detail.
namespace MemberTracking {

const QList<ColumnSpec> &Columns();
// "按[卡号]", "按[拼音码]", "按[会员]", "按[手机号码]", "按[身份证]", "按[电话]".
const QStringList &ModeCaptions();

// A business-type box and the journal rows it admits: `column` equals `value`.
struct TypeFilter
{
    QString objectName;
    QString caption;
    QString column; // "bz" or "cznr"
    QString value;
    // The condition the box stands for in a search: the column against its own parameter.
    QString condition() const;
};
// The ten boxes in their order: "积分结算", "消费次数结算", "会员赠品", "会员充值", "消费次数充值",
// "积分转换", "积分调整", "现金奖励", "会员过户", "现金结算".
const QList<TypeFilter> &TypeFilters();

// The opening query. Mode 1: one member (value = memberid), all dates; 5: the redemptions of one
// gift (value = its name), all dates; otherwise the period.
SqlStatement OpeningQuery(int mode, const Period &period, const QVariant &value);

// "查询": the period, the search condition and, when boxes are ticked, any of their conditions.
// `typeConditions` are TypeFilter::condition() texts; each one's value is bound. Throws
// UserError for a condition that is no box's.
SqlStatement Search(const SearchRequest &request, const QStringList &typeConditions);

// Whether a journal row drills down into the consumption detail (a sale or a return).
bool HasBill(const QString &cznr);

} // namespace MemberTracking

} // namespace mv
