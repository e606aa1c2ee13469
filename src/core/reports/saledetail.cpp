#include "core/reports/saledetail.h"

#include "core/data/sqltext.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
const QString kRetail = u"(ywlx='零售出库' or ywlx='零售退回')"_s;
const QString kPeriod = u"(fsrq between :a and :b)"_s;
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

SqlStatement OpeningQuery(int mode, const Period &period, const QVariant &value)
{
    SqlStatement st;
    switch (mode) {
    case 2:
        st.sql = u"select * from t_detail where "_s + kPeriod + u" and "_s + kRetail
                 + u" and goodsid=:c"_s;
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end).bind(u"c"_s, value.toLongLong());
        break;
    case 3:
    case 6:
        st.sql = u"select * from t_detail where fsrq=:c and "_s + kRetail;
        st.bind(u"c"_s, value);
        break;
    case 4:
    case 7:
        st.sql = u"select * from t_detail where userid=:c and "_s + kPeriod + u" and "_s + kRetail;
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end).bind(u"c"_s, value.toLongLong());
        break;
    case 5:
        st.sql = u"select * from t_detail where cxyid=:c and "_s + kPeriod + u" and "_s + kRetail;
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end).bind(u"c"_s, value.toLongLong());
        break;
    default:
        st.sql = u"select * from t_detail where "_s + kPeriod + u" and "_s + kRetail;
        st.bind(u"a"_s, period.start).bind(u"b"_s, period.end);
        break;
    }
    return st;
}

SqlStatement Search(const SearchRequest &request)
{
    static const QStringList columns = {u"pym"_s, u"goodsid"_s, u"goods"_s, u"tm"_s, u"zbtm"_s};
    const int mode = (request.mode >= 0 && request.mode < columns.size()) ? request.mode : 0;
    const QString text = request.text.trimmed();

    SqlStatement st;
    QString where;
    if (!request.categories.isEmpty())
        where = u'(' + CategoryCondition(u"class"_s, request.categories, st) + u") and "_s;
    where += kPeriod + u" and "_s + kRetail;
    st.bind(u"a"_s, request.period.start).bind(u"b"_s, request.period.end);

    if (mode == kIdMode) {
        // An empty code lists the whole period; a code matches one item, fuzzy or exact.
        if (!text.isEmpty()) {
            bool ok = false;
            const qlonglong id = text.toLongLong(&ok);
            if (!ok)
                throw UserError(u"按[代号]查询时请输入数字代号"_s);
            where += u" and goodsid=:c"_s;
            st.bind(u"c"_s, id);
        }
    } else if (request.fuzzy) {
        where += u" and "_s + columns[mode] + u" like :c escape '\\'"_s;
        st.bind(u"c"_s, u'%' + LikeEscaped(text) + u'%');
    } else {
        where += u" and "_s + columns[mode] + u"=:c"_s;
        st.bind(u"c"_s, text);
    }
    st.sql = u"select * from t_detail where "_s + where;
    return st;
}

} // namespace SaleLineDetail

} // namespace mv
