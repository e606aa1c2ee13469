/*
 * Builds the SQL of the bill catalogue window as SqlStatement values, without running them. Each
 * query comes in two forms written from the same conditions through Form. The listing form selects
 * whole rows from t_header. The totals form selects the columns Columns() marks as summed from
 * t_bill_header as h. It joins the customer or operator table only when a search reads it. Opening
 * covers the ways the window is opened and Searched the search box with the ticked type boxes;
 * both end in Finish. TypeBoxes keeps the listing form's piece for each box, and Boxes maps a
 * ticked condition back to its box to write it in either form.
 */
#include "core/reports/billcatalogue.h"

#include "core/data/sqltext.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The conditions are written once for both forms: over the view (no table prefix) and over the
// bill headers themselves (h., with the customer c. and the operator u. only where a search
// reads them).
struct Form
{
    // false is the listing form over t_header, true the totals form with every bill column
    // prefixed h.
    bool base = false;
    QString bill(const QString &column) const
    {
        return base ? u"h."_s + column : column;
    }
};

// The pieces of the boxes, in box order, as a form writes them.
QString BoxPiece(const Form &f, int box)
{
    // Used by box 0 and box 3 alike.
    const QString sale = f.bill(u"ywlx"_s) + u"='零售出库'"_s;
    switch (box) {
    case 0:
        // Box 0: neither points nor use counts were settled, and the bill is a retail sale.
        return u" ("_s + f.bill(u"jfjs"_s) + u"=0 and "_s + f.bill(u"xfcsjs"_s) + u"=0 and "_s
               + sale + u") "_s;
    case 1:
        return u' ' + f.bill(u"jfjs"_s) + u">0 "_s;
    case 2:
        return u' ' + f.bill(u"xfcsjs"_s) + u">0 "_s;
    case 3:
        return u' ' + sale + u' ';
    default:
        // Box 4, and any other index: retail returns.
        return u' ' + f.bill(u"ywlx"_s) + u"='零售退回' "_s;
    }
}

// " and (L)" for the ticked boxes, nothing without any.
QString Boxes(const Form &f, const QStringList &typeConditions)
{
    QStringList pieces;
    for (const QString &condition : typeConditions) {
        // The condition is compared with the listing-form text kept in TypeBoxes; the last equal
        // entry wins. An unknown text is refused instead of being spliced into the SQL.
        int box = -1;
        for (int i = 0; i < BillCatalogue::TypeBoxes().size(); ++i)
            if (BillCatalogue::TypeBoxes().at(i).condition == condition)
                box = i;
        if (box < 0)
            throw UserError(u"未知的结算方式或业务类型条件"_s);
        pieces << BoxPiece(f, box);
    }
    // The ticked pieces are joined with or inside one parenthesis, so the leading and covers them
    // all. Example for the listing form: boxes 1 and 4 give " and ( jfjs>0 or ywlx='零售退回' )".
    return pieces.isEmpty() ? QString() : u" and ("_s + pieces.join(u"or"_s) + u')';
}

QString Retail(const Form &f)
{
    return u"("_s + f.bill(u"ywlx"_s) + u"='零售出库' or "_s + f.bill(u"ywlx"_s)
           + u"='零售退回')"_s;
}

SqlStatement Finish(const Form &f, const QString &where, const QString &joins, SqlStatement st)
{
    // The listing form selects every column of the view and ignores the joins.
    if (!f.base) {
        st.sql = u"select * from t_header where "_s + where;
        return st;
    }
    QStringList sums;
    // The totals form lists the summed columns in Columns() order, each prefixed h.
    for (const ColumnSpec &c : BillCatalogue::Columns())
        if (c.summed)
            sums << u"h."_s + c.field;
    st.sql = u"select "_s + sums.join(u", "_s) + u" from t_bill_header h"_s + joins + u" where "_s
             + where;
    return st;
}

SqlStatement Opening(const Form &f, int mode, const Period &period, const QVariant &value)
{
    SqlStatement st;
    QString where;
    switch (mode) {
    case BillCatalogue::FromMainWindow:
        where = f.bill(u"fsrq"_s) + u" between :a and :b"_s;
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end);
        break;
    case BillCatalogue::FromSale:
    case BillCatalogue::FromReturn:
        where = u"("_s + f.bill(u"fsrq"_s) + u" between :a and :b) and "_s + Retail(f);
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end);
        break;
    case BillCatalogue::FromIncomeExpense:
        where = f.bill(u"bseqid"_s) + u"=:a"_s;
        // The income-expense window opens the one bill with this number.
        st.bind(u"a"_s, value.toLongLong());
        break;
    case BillCatalogue::FromCashBox:
        // The handover's time stamp as it is stored (a date-time is bound as the stored text).
        where = f.bill(u"qxfsrq"_s) + u"=:a"_s;
        st.bind(u"a"_s, value);
        break;
    default:
        // Any other mode is refused.
        throw UserError(u"单据目录不能以此方式打开"_s);
    }
    return Finish(f, where, {}, st);
}

SqlStatement
Searched(const Form &f, const SearchRequest &request, const QStringList &typeConditions)
{
    // An out-of-range mode falls back to mode 0, the customer search.
    const int mode = (request.mode >= 0 && request.mode < BillCatalogue::kModes) ? request.mode : 0;
    const QString text = SearchText(request.text.trimmed());

    SqlStatement st;
    QString condition;
    QString joins;
    if (mode == BillCatalogue::kIdMode) {
        // A bill number matches one bill, fuzzy or exact; without one the period is listed.
        if (!text.isEmpty()) {
            bool ok = false;
            const qlonglong id = text.toLongLong(&ok);
            // Text that is not a number is refused in this mode; the fuzzy flag is not read here.
            if (!ok)
                throw UserError(u"按[流水号]查询时请输入数字流水号"_s);
            condition = f.bill(u"bseqid"_s) + u"=:c"_s;
            st.bind(u"c"_s, id);
        }
    } else {
        QString column;
        if (mode == 0) {
            // Mode 0 searches the customer, 2 the store, any other mode the operator; only the
            // totals form needs the joined table.
            column = f.base ? u"c.companyinfo"_s : u"companyinfo"_s;
            if (f.base)
                joins = u" join t_company_info c on c.companyid = h.companyid"_s;
        } else if (mode == 2) {
            column = f.bill(u"store"_s);
        } else {
            column = f.base ? u"u.name"_s : u"name"_s;
            if (f.base)
                joins = u" join t_user_info u on u.userid = h.userid"_s;
        }
        if (request.fuzzy && text.isEmpty()) {
            // An empty fuzzy text lists the whole period, bills without a customer included.
            joins.clear();
        } else if (request.fuzzy) {
            condition = column + u" like :c escape '\\'"_s;
            // LikeEscaped prepares the text for the '\' escape declared here, and the % on both
            // sides make it a contains match.
            st.bind(u"c"_s, u'%' + LikeEscaped(text) + u'%');
        } else {
            condition = column + u"=:c"_s;
            st.bind(u"c"_s, text);
        }
    }
    // The period is bound in every case, since each where below uses :a and :b.
    st.bind(u"a"_s, request.period.start).bind(u"b"_s, request.period.end);
    const QString boxes = Boxes(f, typeConditions);
    QString where;
    // The mode's condition, then the period, then the ticked boxes, each joined with and.
    if (!condition.isEmpty())
        where = condition + u" and ("_s + f.bill(u"fsrq"_s) + u" between :a and :b)"_s + boxes;
    else if (!boxes.isEmpty())
        where = u"("_s + f.bill(u"fsrq"_s) + u" between :a and :b)"_s + boxes;
    else
        where = f.bill(u"fsrq"_s) + u" between :a and :b"_s;
    return Finish(f, where, joins, st);
}

} // namespace

namespace BillCatalogue {

const QStringList &ModeCaptions()
{
    // Listed in mode order: a caption's index is the mode Searched reads.
    static const QStringList captions = {
        u"按[往来单位]"_s, u"按[流水号]"_s, u"按[仓库]"_s, u"按[经办人]"_s};
    return captions;
}

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    // summed marks the columns Finish selects for the totals form.
    static const QList<ColumnSpec> columns = {
        {u"card"_s, u"卡号"_s, F::Text, false, 80},
        {u"jfjs"_s, u"积分结算"_s, F::Integer, true, 60},
        {u"xfcsjs"_s, u"消费次数结算"_s, F::Integer, false, 80},
        {u"amount"_s, u"金额"_s, F::Money, true, 70},
        {u"xjje"_s, u"现金"_s, F::Money, true, 70},
        {u"ylje"_s, u"银联"_s, F::Money, true, 60},
        {u"czje"_s, u"充值"_s, F::Money, true, 60},
        {u"mlje"_s, u"抹零优惠"_s, F::Money, true, 60},
        {u"zdzk"_s, u"整单折扣"_s, F::Money, false, 60},
        {u"zkje"_s, u"折扣金额"_s, F::Money, true, 60},
        {u"ssje"_s, u"实收"_s, F::Money, true, 70},
        {u"zlje"_s, u"找零"_s, F::Money, true, 60},
        {u"jfamount"_s, u"积分"_s, F::Integer, true, 50},
        {u"fsrq"_s, u"生效时间"_s, F::DateTime, false, 130},
        {u"bseqid"_s, u"流水号"_s, F::Text, false, 60},
        {u"ywlx"_s, u"业务类型"_s, F::Text, false, 70},
        {u"bz"_s, u"备注"_s, F::Text, false, 100},
    };
    return columns;
}

const QList<BillTypeBox> &TypeBoxes()
{
    static const QList<BillTypeBox> boxes = [] {
        const QStringList captions = {
            u"现金结算"_s, u"积分结算"_s, u"消费次数结算"_s, u"零售出库"_s, u"零售退回"_s};
        QList<BillTypeBox> list;
        for (int i = 0; i < captions.size(); ++i)
            list.append({u"cxchckbx"_s + QString::number(i + 1), captions.at(i), BoxPiece({}, i)});
        return list;
    }();
    return boxes;
}

SqlStatement OpeningQuery(int mode, const Period &period, const QVariant &value)
{
    return Opening(Form{}, mode, period, value);
}

SqlStatement OpeningTotals(int mode, const Period &period, const QVariant &value)
{
    // The same opening in the totals form, over t_bill_header.
    return Opening(Form{true}, mode, period, value);
}

SqlStatement Search(const SearchRequest &request, const QStringList &typeConditions)
{
    return Searched(Form{}, request, typeConditions);
}

SqlStatement SearchTotals(const SearchRequest &request, const QStringList &typeConditions)
{
    // The same search in the totals form, with the join its mode needs.
    return Searched(Form{true}, request, typeConditions);
}

} // namespace BillCatalogue

} // namespace mv
