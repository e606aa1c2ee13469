/*
 * Builds the SQL and the column lists for two member sales reports: a one-row-per-member summary
 * over t_member_hz and a line-level detail over t_member_detail. Nothing is executed here; each
 * function returns a SqlStatement whose text is assembled from shared fragments and whose named
 * parameters are bound before it is returned. The summary statements share SummarySql and differ
 * only in their condition. The detail statements come from OpeningQuery, which windows call with a
 * mode and a value, and from Search, which serves the query box and the category tree.
 */
#include "core/members/consumption.h"

#include "core/data/sqltext.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
// Binds :a and :b, so every statement that includes this fragment must bind both; Between, OfCard,
// OpeningQuery's period modes and Search all do.
const QString kPeriod = u"(fsrq between :a and :b)"_s;
// Search uses this to keep only retail sales and retail returns; other ywlx values never reach the
// detail search.
const QString kRetail = u"(ywlx='零售出库' or ywlx='零售退回')"_s;

// `where` must be a complete condition that fits between "where" and "group by". xsmll is the
// margin as a percent of the amount; for example, ml 30 on amount 120 gives 25. The having clause
// comes from SumIsNotZero on amount.
QString SummarySql(const QString &where)
{
    return u"select card, member, memberid, sum(total) as xssl, sum(amount) as xsje, "
           "sum(ml) as xsml, sum(ml)/sum(amount)*100 as xsmll, sum(cb) as xscb, "
           "sum(jjtc) as xsjj from t_member_hz where "_s
           + where + u" group by memberid, card, member having "_s + SumIsNotZero(u"amount"_s);
}
} // namespace

namespace MemberSalesSummary {

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    static const QList<ColumnSpec> columns = {
        {u"card"_s, u"卡号"_s, F::Text, false, 90},
        {u"memberid"_s, u"代号"_s, F::Text, false, 60},
        {u"member"_s, u"会员"_s, F::Text, false, 100},
        {u"xssl"_s, u"数量"_s, F::Money, true, 80},
        {u"xsje"_s, u"金额"_s, F::Money, true, 90},
        {u"xsml"_s, u"毛利"_s, F::Money, true, 90},
        {u"xsmll"_s, u"毛利率"_s, F::Percent, false, 80},
        {u"xscb"_s, u"成本"_s, F::Money, true, 90},
        {u"xsjj"_s, u"奖金提成"_s, F::Money, true, 90},
    };
    return columns;
}

SqlStatement Between(const Period &period)
{
    // Every member's summary over the period. Only :a and :b are bound.
    SqlStatement st{SummarySql(kPeriod), {}};
    st.bind(u"a"_s, period.start).bind(u"b"_s, period.end);
    return st;
}

SqlStatement OfCard(const QString &card, const Period &period)
{
    // The card test is joined with "and" to kPeriod. The fragment's own parentheses keep its
    // between test whole.
    SqlStatement st{SummarySql(u"card=:c and "_s + kPeriod), {}};
    st.bind(u"c"_s, card).bind(u"a"_s, period.start).bind(u"b"_s, period.end);
    return st;
}

} // namespace MemberSalesSummary

namespace MemberSalesDetail {

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    static const QList<ColumnSpec> columns = {
        {u"member"_s, u"会员"_s, F::Text, false, 80},
        {u"goodsid"_s, u"代号"_s, F::Text, false, 60},
        {u"goods"_s, u"商品名称"_s, F::Text, false, 140},
        {u"spec"_s, u"规格"_s, F::Text, false, 60},
        {u"unit"_s, u"单位"_s, F::Text, false, 50},
        {u"company"_s, u"厂家/产地"_s, F::Text, false, 90},
        {u"total"_s, u"数量"_s, F::Money, true, 60},
        {u"price"_s, u"单价"_s, F::Money, false, 70},
        {u"amount"_s, u"金额"_s, F::Money, true, 80},
        {u"ml"_s, u"毛利"_s, F::Money, false, 70},
        {u"mll"_s, u"毛利率"_s, F::Percent, false, 70},
        {u"jjtc"_s, u"奖金提成"_s, F::Money, true, 70},
        {u"fsrq"_s, u"生效日期"_s, F::DateTime, false, 140},
        {u"color"_s, u"颜色"_s, F::Text, false, 50},
        {u"bz"_s, u"备注"_s, F::Text, false, 100},
    };
    return columns;
}

const QStringList &ModeCaptions()
{
    static const QStringList captions = {
        u"按[卡号]"_s, u"按[拼音码]"_s, u"按[会员]"_s, u"按[手机号码]"_s};
    return captions;
}

SqlStatement OpeningQuery(int mode, const Period &period, const QVariant &value)
{
    SqlStatement st;
    // Modes 2, 3 and 6 read `value` with QVariant::toLongLong, so a value that does not convert
    // gives 0. Every other mode, including unknown numbers, ignores `value` and lists the whole
    // period.
    switch (mode) {
    case 2:
        st.sql = u"select * from t_member_detail where "_s + kPeriod + u" and memberid=:c"_s;
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end).bind(u"c"_s, value.toLongLong());
        break;
    case 3:
        st.sql = u"select * from t_member_detail where memberid=:c"_s;
        st.bind(u"c"_s, value.toLongLong());
        break;
    case 6:
        st.sql = u"select * from t_member_detail where bseqid=:c"_s;
        st.bind(u"c"_s, value.toLongLong());
        break;
    default:
        st.sql = u"select * from t_member_detail where "_s + kPeriod;
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end);
        break;
    }
    // In the order the bills were posted, whatever index the plan takes.
    st.sql += u" order by fsrq, bseqid"_s;
    return st;
}

SqlStatement Search(const SearchRequest &request)
{
    static const QStringList columns = {u"card"_s, u"pym"_s, u"member"_s, u"sj"_s};
    // A mode outside the four columns falls back to 0, the card column; for example, mode 7
    // searches card.
    const int mode = (request.mode >= 0 && request.mode < columns.size()) ? request.mode : 0;
    // The text is trimmed first and then passed through SearchText. The result is used for both
    // the fuzzy and the exact test.
    const QString text = SearchText(request.text.trimmed());
    SqlStatement st;
    QString where;
    // CategoryCondition receives `st` so it can add its own bindings. Its result is wrapped in
    // parentheses so that any "or" inside it cannot escape the following "and" conditions.
    if (!request.categories.isEmpty())
        where = u'(' + CategoryCondition(u"class"_s, request.categories, st) + u") and "_s;
    where += kPeriod + u" and "_s + kRetail;
    // :a and :b are bound in every branch because kPeriod is always part of `where`.
    st.bind(u"a"_s, request.period.start).bind(u"b"_s, request.period.end);
    // Three cases. A fuzzy search with empty text adds no condition. A fuzzy search with text
    // wraps the escaped text in % on both sides; the escape clause makes a typed % or _ match
    // itself. An exact search compares with "=" even when the text is empty, so it then matches
    // only rows where the column is ''.
    if (request.fuzzy && text.isEmpty()) {
        // An empty fuzzy text lists the whole period, lines without a member text included.
    } else if (request.fuzzy) {
        where += u" and "_s + columns[mode] + u" like :c escape '\\'"_s;
        st.bind(u"c"_s, u'%' + LikeEscaped(text) + u'%');
    } else {
        where += u" and "_s + columns[mode] + u"=:c"_s;
        st.bind(u"c"_s, text);
    }
    // No order by is added, unlike OpeningQuery.
    st.sql = u"select * from t_member_detail where "_s + where;
    return st;
}

} // namespace MemberSalesDetail

} // namespace mv
