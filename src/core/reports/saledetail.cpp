/*
 * Builds the SQL of the retail line detail: opening queries chosen by Opening kind and searches
 * built from a SearchRequest. Each is written once through Form and produced in two forms. One
 * lists the lines from the t_detail view with bare column names. The other sums the footer from
 * t_bill_detail d, joined to t_goods_info g only when a condition reads the item. Every condition
 * keeps the retail business types and binds its values as :a, :b and :c on the returned statement.
 */
#include "core/reports/saledetail.h"

#include "core/data/sqltext.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The conditions are written once for both forms: over the view (no table prefix) and over the
// bill lines themselves (d., with the item table g. only where a condition reads it).
struct Form
{
    bool base = false;
    QString line(const QString &column) const
    {
        // The prefix is added only in the base form; over the view the same name is used bare.
        return base ? u"d."_s + column : column;
    }
    QString item(const QString &column) const
    {
        return base ? u"g."_s + column : column;
    }
};

QString Retail(const Form &f)
{
    // The parentheses keep the or inside it, so it can safely be joined to other conditions with
    // and.
    return u"("_s + f.line(u"ywlx"_s) + u"='零售出库' or "_s + f.line(u"ywlx"_s)
           + u"='零售退回')"_s;
}

QString InPeriod(const Form &f)
{
    // The SQL between includes both ends, so lines on period.start and on period.end both count.
    return u"("_s + f.line(u"fsrq"_s) + u" between :a and :b)"_s;
}

// The footer's figures of the line detail: the summed columns of the lines alone.
SqlStatement Finish(const Form &f, const QString &where, bool readsItem, SqlStatement st)
{
    // The view form lists every column. The base form selects only the three summed columns and
    // adds the join only when readsItem is set.
    if (!f.base)
        st.sql = u"select * from t_detail where "_s + where;
    else
        st.sql = u"select d.total, d.amount, d.jjtc from t_bill_detail d"_s
                 + (readsItem ? u" join t_goods_info g on g.goodsid = d.goodsid"_s : QString())
                 + u" where "_s + where;
    return st;
}

SqlStatement
Opened(const Form &f, SaleLineDetail::Opening kind, const Period &period, const QVariant &value)
{
    using SaleLineDetail::Opening;
    SqlStatement st;
    QString where;
    switch (kind) {
    case Opening::Item:
        where = InPeriod(f) + u" and "_s + Retail(f) + u" and "_s + f.line(u"goodsid"_s) + u"=:c"_s;
        // The item's goodsid is bound as a whole number.
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end).bind(u"c"_s, value.toLongLong());
        break;
    // A day opening ignores the period: it matches fsrq to the row's value exactly as handed over
    // and binds no :a or :b.
    case Opening::Day:
    case Opening::TakingsDay:
        where = f.line(u"fsrq"_s) + u"=:c and "_s + Retail(f);
        st.bind(u"c"_s, value);
        break;
    case Opening::Cashier:
    case Opening::TakingsCashier:
        where = f.line(u"userid"_s) + u"=:c and "_s + InPeriod(f) + u" and "_s + Retail(f);
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end).bind(u"c"_s, value.toLongLong());
        break;
    case Opening::Salesperson:
        where = f.line(u"cxyid"_s) + u"=:c and "_s + InPeriod(f) + u" and "_s + Retail(f);
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end).bind(u"c"_s, value.toLongLong());
        break;
    // MainWindow and any other value fall here: the whole period with no further condition.
    default:
        where = InPeriod(f) + u" and "_s + Retail(f);
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end);
        break;
    }
    // No opening condition reads the item table, so the totals query never joins it.
    return Finish(f, where, false, st);
}

SqlStatement Searched(const Form &f, const SearchRequest &request)
{
    // These columns are indexed by mode in the same order as ModeCaptions. Mode 1 (goodsid) is
    // handled on its own below.
    static const QStringList columns = {u"pym"_s, u"goodsid"_s, u"goods"_s, u"tm"_s, u"zbtm"_s};
    // A mode out of range, such as -1 or 5, falls back to 0, the pinyin code.
    const int mode =
        (request.mode >= 0 && request.mode < SaleLineDetail::kModes) ? request.mode : 0;
    const QString text = request.text.trimmed();

    SqlStatement st;
    QString where;
    bool readsItem = false;
    if (!request.categories.isEmpty()) {
        where = u'(' + CategoryCondition(f.item(u"class"_s), request.categories, st) + u") and "_s;
        // The category condition reads g.class, so the base form has to join the item table.
        readsItem = true;
    }
    where += InPeriod(f) + u" and "_s + Retail(f);
    st.bind(u"a"_s, request.period.start).bind(u"b"_s, request.period.end);

    // The code matches the line's own goodsid, so the item table is not needed. "12a" throws
    // UserError, while "12" adds the condition goodsid=12.
    if (mode == SaleLineDetail::kIdMode) {
        // An empty code lists the whole period; a code matches one item, fuzzy or exact.
        if (!text.isEmpty()) {
            bool ok = false;
            const qlonglong id = text.toLongLong(&ok);
            if (!ok)
                throw UserError(u"按[代号]查询时请输入数字代号"_s);
            where += u" and "_s + f.line(u"goodsid"_s) + u"=:c"_s;
            st.bind(u"c"_s, id);
        }
    } else if (request.fuzzy && text.isEmpty()) {
        // An empty fuzzy text lists the whole period without reading the item table, so the
        // lines of an item deleted since are listed too.
    } else {
        // Only an item with the text matches: a line whose item is gone has none.
        readsItem = true;
        if (request.fuzzy) {
            where += u" and "_s + f.item(columns[mode]) + u" like :c escape '\\'"_s;
            st.bind(u"c"_s, u'%' + LikeEscaped(text) + u'%');
        } else {
            where += u" and "_s + f.item(columns[mode]) + u"=:c"_s;
            st.bind(u"c"_s, text);
        }
    }
    return Finish(f, where, readsItem, st);
}

} // namespace

namespace SaleLineDetail {

const QStringList &ModeCaptions()
{
    static const QStringList captions = {
        u"按[拼音码]"_s, u"按[代号]"_s, u"按[商品名称]"_s, u"按[条码]"_s, u"按[自编码]"_s};
    return captions;
}

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    // The three columns marked true (total, amount and jjtc) are the ones the totals query
    // selects.
    static const QList<ColumnSpec> columns = {
        {u"goodsid"_s, u"代号"_s, F::Text, false, 60},
        {u"goods"_s, u"商品名称"_s, F::Text, false, 160},
        {u"spec"_s, u"规格"_s, F::Text, false, 70},
        {u"unit"_s, u"单位"_s, F::Text, false, 50},
        {u"color"_s, u"颜色"_s, F::Text, false, 50},
        {u"company"_s, u"厂家/产地"_s, F::Text, false, 110},
        {u"total"_s, u"数量"_s, F::Money, true, 70},
        {u"price"_s, u"单价"_s, F::Money, false, 70},
        {u"amount"_s, u"金额"_s, F::Money, true, 80},
        {u"jjtc"_s, u"奖金提成"_s, F::Money, true, 70},
        {u"bseqid"_s, u"流水号"_s, F::Text, false, 70},
        {u"fsrq"_s, u"生效日期"_s, F::DateTime, false, 140},
        {u"bz"_s, u"备注"_s, F::Text, false, 120},
    };
    return columns;
}

bool OpensOnDay(Opening kind)
{
    return kind == Opening::Day || kind == Opening::TakingsDay;
}

SqlStatement OpeningQuery(Opening kind, const Period &period, const QVariant &value)
{
    // Form{} gives the list over the view; Form{true} in the totals functions gives the same
    // conditions over the bill lines.
    return Opened(Form{}, kind, period, value);
}

SqlStatement OpeningTotals(Opening kind, const Period &period, const QVariant &value)
{
    return Opened(Form{true}, kind, period, value);
}

SqlStatement Search(const SearchRequest &request)
{
    return Searched(Form{}, request);
}

SqlStatement SearchTotals(const SearchRequest &request)
{
    return Searched(Form{true}, request);
}

} // namespace SaleLineDetail

} // namespace mv
