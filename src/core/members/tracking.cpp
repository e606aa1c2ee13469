/*
 * Builds the member journal browser's queries over t_member_gz_detail, along with its column
 * layout, search-mode captions and type checkboxes. OpeningQuery picks a starting statement from
 * the mode the browser opens with. Search combines the period, an optional text match on the
 * column chosen by the mode, and any ticked type conditions joined with "or". Every statement ends
 * with the same order by fsrq, id. The text a TypeFilter's condition returns is both what callers
 * pass to Search and what Search checks against.
 */
#include "core/members/tracking.h"

#include "core/data/sqltext.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv::MemberTracking {

namespace {
const QString kSelect = u"select * from t_member_gz_detail where "_s;
// The journal in the order it was written, whatever order the engine reads it in.
const QString kOrder = u" order by fsrq, id"_s;
// These are indexed by search mode in the order of ModeCaptions: card, pinyin code, member,
// mobile, ID card, phone.
const QStringList kColumns = {u"card"_s, u"pym"_s, u"member"_s, u"sj"_s, u"sfz"_s, u"dh"_s};
} // namespace

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    static const QList<ColumnSpec> columns = {
        {u"fsrq"_s, u"发生日期"_s, F::DateTime, false, 140},
        {u"card"_s, u"卡号"_s, F::Text, false, 80},
        {u"member"_s, u"会员"_s, F::Text, false, 80},
        {u"cznr"_s, u"操作内容"_s, F::Text, false, 100},
        {u"amount"_s, u"金额"_s, F::Money, true, 70},
        {u"xfjf"_s, u"积分"_s, F::Money, true, 70},
        {u"xfqb"_s, u"电子钱包"_s, F::Money, true, 70},
        {u"xfcs"_s, u"消费次数"_s, F::Integer, true, 60},
        {u"name"_s, u"经办人"_s, F::Text, false, 70},
        {u"dhzp"_s, u"礼品"_s, F::Text, false, 90},
        {u"total"_s, u"兑换数量"_s, F::Integer, true, 60},
        {u"xcard"_s, u"新卡"_s, F::Text, false, 70},
        {u"bz"_s, u"备注"_s, F::Text, false, 100},
    };
    return columns;
}

const QStringList &ModeCaptions()
{
    static const QStringList captions = {u"按[卡号]"_s,
                                         u"按[拼音码]"_s,
                                         u"按[会员]"_s,
                                         u"按[手机号码]"_s,
                                         u"按[身份证]"_s,
                                         u"按[电话]"_s};
    return captions;
}

QString TypeFilter::condition() const
{
    // Example: column "bz" with objectName "cxchckbx1" gives "bz=:cxchckbx1"; the parameter is
    // named after the checkbox, so each filter binds its own value.
    return column + u"=:"_s + objectName;
}

const QList<TypeFilter> &TypeFilters()
{
    // Some filters test bz and others test cznr; cxchckbx10, captioned 现金结算, matches bz equal to
    // 综合结算.
    static const QList<TypeFilter> filters = {
        {u"cxchckbx1"_s, u"积分结算"_s, u"bz"_s, u"积分结算"_s},
        {u"cxchckbx2"_s, u"消费次数结算"_s, u"bz"_s, u"消费次数结算"_s},
        {u"cxchckbx3"_s, u"会员赠品"_s, u"cznr"_s, u"积分兑换礼品"_s},
        {u"cxchckbx4"_s, u"会员充值"_s, u"cznr"_s, u"会员充值"_s},
        {u"cxchckbx5"_s, u"消费次数充值"_s, u"cznr"_s, u"销售次数充值"_s},
        {u"cxchckbx6"_s, u"积分转换"_s, u"cznr"_s, u"会员积分转换"_s},
        {u"cxchckbx7"_s, u"积分调整"_s, u"cznr"_s, u"会员积分调整"_s},
        {u"cxchckbx8"_s, u"现金奖励"_s, u"cznr"_s, u"会员现金奖励"_s},
        {u"cxchckbx9"_s, u"会员过户"_s, u"cznr"_s, u"会员过户"_s},
        {u"cxchckbx10"_s, u"现金结算"_s, u"bz"_s, u"综合结算"_s},
    };
    return filters;
}

SqlStatement OpeningQuery(int mode, const Period &period, const QVariant &value)
{
    SqlStatement st;
    // Mode 1 lists one member's rows by memberid, and mode 5 lists the gift-redemption rows for
    // one gift; every other mode lists the period.
    if (mode == 1) {
        st.sql = kSelect + u"memberid=:a"_s;
        st.bind(u"a"_s, value.toLongLong());
    } else if (mode == 5) {
        st.sql = kSelect + u"dhzp=:a and cznr=:b"_s;
        st.bind(u"a"_s, value.toString()).bind(u"b"_s, u"积分兑换礼品"_s);
    } else {
        st.sql = kSelect + u"fsrq between :a and :b"_s;
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end);
    }
    st.sql += kOrder;
    return st;
}

SqlStatement Search(const SearchRequest &request, const QStringList &typeConditions)
{
    // A mode outside the column list falls back to 0, the card column.
    const int mode = (request.mode >= 0 && request.mode < kColumns.size()) ? request.mode : 0;
    const QString text = SearchText(request.text.trimmed());
    SqlStatement st;
    QString sql = kSelect + u"(fsrq between :a and :b)"_s;
    st.bind(u"a"_s, request.period.start).bind(u"b"_s, request.period.end);
    if (request.fuzzy && text.isEmpty()) {
        // An empty fuzzy text lists the whole period, rows without that text included.
    } else if (request.fuzzy) {
        sql += u" and "_s + kColumns[mode] + u" like :c escape '\\'"_s;
        // LikeEscaped together with escape '\\' makes any % or _ the operator types match
        // literally.
        st.bind(u"c"_s, u'%' + LikeEscaped(text) + u'%');
    } else {
        sql += u" and "_s + kColumns[mode] + u"=:c"_s;
        st.bind(u"c"_s, text);
    }
    QStringList ors;
    for (const QString &condition : typeConditions) {
        const TypeFilter *found = nullptr;
        // Object names differ between filters, so at most one filter can produce a given condition
        // text.
        for (const TypeFilter &f : TypeFilters())
            if (f.condition() == condition)
                found = &f;
        // A condition that no TypeFilter produces is refused, so only the fixed filter texts ever
        // reach the SQL.
        if (!found)
            throw UserError(u"未知的业务类型条件"_s);
        ors << condition;
        st.bind(found->objectName, found->value);
    }
    if (!ors.isEmpty())
        sql += u" and ("_s + ors.join(u" or "_s) + u')';
    st.sql = sql + kOrder;
    return st;
}

bool HasBill(const QString &cznr)
{
    // Only retail issue and retail return rows have a bill behind them.
    return cznr == u"零售出库"_s || cznr == u"零售退回"_s;
}

} // namespace mv::MemberTracking
