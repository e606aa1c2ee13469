/*
 * Builds the SQL of the bill line detail window and reads one bill's lines for a report. Every
 * public query passes a Form to one shared builder. The plain form selects all of the t_detail
 * view with bare column names. The base form selects only total and amount from t_bill_detail d,
 * joining only the table the searched column lives in. Opening covers the two opening modes,
 * Searched joins the search condition, the period and the ticked boxes, and Finish wraps the where
 * clause; LinesOf runs its own query.
 */
#include "core/reports/billdetail.h"

#include <QSqlRecord>

#include "core/data/db.h"
#include "core/data/sqltext.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Where a searched column lives: in the bill line itself, or in a table the view joins.
enum class Source { Line, Item, Customer, Operator };

// One search mode; kColumns is indexed by mode in the order of ModeCaptions(). integer marks the
// modes whose text must read as a whole number.
struct SearchColumn
{
    QString field; // the view's column
    Source source;
    bool integer;
};

// Entries 1 (goodsid) and 2 (bseqid) are the number modes that IsIdMode reports; both are the
// line's own columns, so they never need a join.
const SearchColumn kColumns[BillLineDetail::kModes] = {
    {u"pym"_s, Source::Item, false},
    {u"goodsid"_s, Source::Line, true},
    {u"bseqid"_s, Source::Line, true},
    {u"goods"_s, Source::Item, false},
    {u"companyinfo"_s, Source::Customer, false},
    {u"store"_s, Source::Line, false},
    {u"name"_s, Source::Operator, false},
    {u"tm"_s, Source::Item, false},
    {u"zbtm"_s, Source::Item, false},
};

// The conditions are written once for both forms: over the view (no table prefix) and over the
// bill lines themselves (d., with the joined table only where the search reads it).
struct Form
{
    bool base = false;
    QString line(const QString &column) const
    {
        return base ? u"d."_s + column : column;
    }
    // In the base form the prefix follows the source, e.g. mode 0 gives g.pym, which only works
    // with the join Join(Source::Item) adds.
    QString column(const SearchColumn &c) const
    {
        if (!base)
            return c.field;
        switch (c.source) {
        case Source::Item:
            return u"g."_s + c.field;
        case Source::Customer:
            return u"c."_s + c.field;
        case Source::Operator:
            return u"u."_s + c.field;
        case Source::Line:
            break;
        }
        return u"d."_s + c.field;
    }
};

// A Line source needs no join and gives an empty text; each join ties d to its row through the
// matching id column.
QString Join(Source source)
{
    switch (source) {
    case Source::Item:
        return u" join t_goods_info g on g.goodsid = d.goodsid"_s;
    case Source::Customer:
        return u" join t_company_info c on c.companyid = d.companyid"_s;
    case Source::Operator:
        return u" join t_user_info u on u.userid = d.userid"_s;
    case Source::Line:
        break;
    }
    return {};
}

// Each condition must equal a TypeBoxes() text exactly, and only the box's index chooses the ywlx
// value written, so no box text reaches the query. Both boxes in the base form give " and (
// d.ywlx='零售出库' or d.ywlx='零售退回' )".
QString Boxes(const Form &f, const QStringList &typeConditions)
{
    QStringList pieces;
    for (const QString &condition : typeConditions) {
        int box = -1;
        for (int i = 0; i < BillLineDetail::TypeBoxes().size(); ++i)
            if (BillLineDetail::TypeBoxes().at(i).condition == condition)
                box = i;
        if (box < 0)
            throw UserError(u"未知的业务类型条件"_s);
        pieces << u' ' + f.line(u"ywlx"_s) + (box == 0 ? u"='零售出库' "_s : u"='零售退回' "_s);
    }
    return pieces.isEmpty() ? QString() : u" and ("_s + pieces.join(u"or"_s) + u')';
}

// In the base form the source decides the join; Opening always passes Line, so opening totals read
// t_bill_detail alone.
SqlStatement Finish(const Form &f, const QString &where, Source source, SqlStatement st)
{
    if (!f.base)
        st.sql = u"select * from t_detail where "_s + where;
    else
        st.sql = u"select d.total, d.amount from t_bill_detail d"_s
                 + (source == Source::Line ? QString() : Join(source)) + u" where "_s + where;
    return st;
}

SqlStatement Opening(const Form &f, int mode, const Period &period, const QVariant &value)
{
    SqlStatement st;
    QString where;
    switch (mode) {
    case BillLineDetail::FromMainWindow:
        where = f.line(u"fsrq"_s) + u" between :a and :b"_s;
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end);
        break;
    // value.toLongLong() gives 0 for a value that does not convert, which matches no bill.
    case BillLineDetail::FromCatalogue:
        where = f.line(u"bseqid"_s) + u"=:a"_s;
        st.bind(u"a"_s, value.toLongLong());
        break;
    default:
        throw UserError(u"单据明细不能以此方式打开"_s);
    }
    return Finish(f, where, Source::Line, st);
}

SqlStatement
Searched(const Form &f, const SearchRequest &request, const QStringList &typeConditions)
{
    // A mode out of range falls back to mode 0, the pinyin code search.
    const int mode =
        (request.mode >= 0 && request.mode < BillLineDetail::kModes) ? request.mode : 0;
    const SearchColumn &column = kColumns[mode];
    const QString text = SearchText(request.text.trimmed());

    SqlStatement st;
    QString condition;
    Source source = Source::Line;
    // A number is always matched exactly, whatever request.fuzzy says, and the source stays Line.
    if (column.integer) {
        // A number matches its own lines, fuzzy or exact; without one the period is listed.
        if (!text.isEmpty()) {
            bool ok = false;
            const qlonglong id = text.toLongLong(&ok);
            // e.g. "12a" in mode 2 throws "按[流水号]查询只能输入整数，请重新输入".
            if (!ok)
                throw UserError(BillLineDetail::ModeCaptions().at(mode)
                                + u"查询只能输入整数，请重新输入"_s);
            condition = f.column(column) + u"=:c"_s;
            st.bind(u"c"_s, id);
        }
    } else {
        source = column.source;
        if (request.fuzzy && text.isEmpty()) {
            // An empty fuzzy text lists the whole period, lines of a deleted item included.
            source = Source::Line;
        } else if (request.fuzzy) {
            // The text is wrapped in % on both sides so it matches anywhere in the column.
            condition = f.column(column) + u" like :c escape '\\'"_s;
            st.bind(u"c"_s, u'%' + LikeEscaped(text) + u'%');
        } else {
            condition = f.column(column) + u"=:c"_s;
            st.bind(u"c"_s, text);
        }
    }
    // The period is bound in every search; :c is bound only when there is a condition.
    st.bind(u"a"_s, request.period.start).bind(u"b"_s, request.period.end);
    const QString period = f.line(u"fsrq"_s) + u" between :a and :b"_s;
    const QString boxes = Boxes(f, typeConditions);
    // With a condition the clause reads e.g. "goodsid=:c and (fsrq between :a and :b) and (
    // ywlx='零售出库' )".
    QString where;
    if (!condition.isEmpty())
        where = condition + u" and ("_s + period + u')' + boxes;
    else if (!boxes.isEmpty())
        where = u'(' + period + u')' + boxes;
    else
        where = period;
    return Finish(f, where, source, st);
}

} // namespace

namespace BillLineDetail {

const QStringList &ModeCaptions()
{
    // The order must match kColumns index by index; Searched puts at(mode) into its error text.
    static const QStringList captions = {u"按[拼音码]"_s,
                                         u"按[代号]"_s,
                                         u"按[流水号]"_s,
                                         u"按[商品名称]"_s,
                                         u"按[往来单位]"_s,
                                         u"按[仓库]"_s,
                                         u"按[经办人]"_s,
                                         u"按[条码]"_s,
                                         u"按[自编码]"_s};
    return captions;
}

bool IsIdMode(int mode)
{
    // True only for modes 1 and 2; a mode out of range is false here, although Searched treats it
    // as mode 0.
    return mode >= 0 && mode < kModes && kColumns[mode].integer;
}

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    // total and amount are the summed columns, the same two the base form selects for the footer.
    static const QList<ColumnSpec> columns = {
        {u"bseqid"_s, u"流水号"_s, F::Text, false, 60},
        {u"ywlx"_s, u"业务类型"_s, F::Text, false, 70},
        {u"goodsid"_s, u"代号"_s, F::Text, false, 60},
        {u"goods"_s, u"商品名称"_s, F::Text, false, 140},
        {u"spec"_s, u"规格"_s, F::Text, false, 60},
        {u"color"_s, u"颜色"_s, F::Text, false, 50},
        {u"unit"_s, u"单位"_s, F::Text, false, 50},
        {u"company"_s, u"厂家/产地"_s, F::Text, false, 90},
        {u"price"_s, u"价格"_s, F::Money, false, 70},
        {u"total"_s, u"数量"_s, F::Money, true, 70},
        {u"amount"_s, u"金额"_s, F::Money, true, 80},
        {u"cxyid"_s, u"导购"_s, F::Text, false, 50},
        {u"companyinfo"_s, u"往来单位"_s, F::Text, false, 90},
        {u"fsrq"_s, u"生效时间"_s, F::DateTime, false, 130},
        {u"bz"_s, u"备注"_s, F::Text, false, 100},
    };
    return columns;
}

const QList<BillTypeBox> &TypeBoxes()
{
    // Boxes maps index 0 to 零售出库 and any other index to 零售退回, so this order must stay.
    static const QList<BillTypeBox> boxes = {
        {u"cxchckbx4"_s, u"零售出库"_s, u" ywlx='零售出库' "_s},
        {u"cxchckbx5"_s, u"零售退回"_s, u" ywlx='零售退回' "_s},
    };
    return boxes;
}

SqlStatement OpeningQuery(int mode, const Period &period, const QVariant &value)
{
    return Opening(Form{}, mode, period, value);
}

SqlStatement OpeningTotals(int mode, const Period &period, const QVariant &value)
{
    return Opening(Form{true}, mode, period, value);
}

SqlStatement Search(const SearchRequest &request, const QStringList &typeConditions)
{
    return Searched(Form{}, request, typeConditions);
}

SqlStatement SearchTotals(const SearchRequest &request, const QStringList &typeConditions)
{
    return Searched(Form{true}, request, typeConditions);
}

TableData LinesOf(Db &db, qint64 bseqid, const QString &title)
{
    TableData t;
    t.title = title;
    t.columns = Columns();
    Query q(db, u"select * from t_detail where bseqid = :a order by id"_s);
    q.bind(u"a"_s, bseqid);
    q.exec();
    const QSqlRecord record = q.raw().record();
    // For each shown column, its position in the record, or -1 when the view lacks it; that cell
    // is then an empty QVariant.
    QList<int> indexes;
    for (const ColumnSpec &c : std::as_const(t.columns))
        indexes << record.indexOf(c.field);
    for (int i = 0; i < record.count(); ++i) {
        const QString field = record.fieldName(i);
        // Fields already placed among Columns() and hidden fields are skipped; the rest follow in
        // record order, so each row holds the columns first and then moreFields, as TableData
        // requires.
        if (indexes.contains(i) || HiddenFromReports(field))
            continue;
        t.moreFields << field;
        indexes << i;
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(indexes.size());
        for (int i : std::as_const(indexes))
            row << (i >= 0 ? q.raw().value(i) : QVariant());
        t.rows << row;
    }
    return t;
}

} // namespace BillLineDetail

} // namespace mv
