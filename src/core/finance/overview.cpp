/*
 * Builds the queries and the column list for the income/expense view over t_sz_detail_detail.
 * OpeningQuery picks the rows a view opens on by mode, and every mode except the default ignores
 * the period. Search narrows a period by pinyin code, company name or id, either exactly or by
 * substring. TargetOf tells which other view a row's income/expense item leads to.
 */
#include "core/finance/overview.h"

#include <algorithm>

#include "core/data/datetime.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv::IncomeExpense {

namespace {

const QString kBase = u"select * from t_sz_detail_detail"_s;

SqlStatement InPeriod(const Period &period)
{
    // The parentheses keep the period condition intact when Search appends " and ...".
    SqlStatement st{kBase + u" where (fsrq between :a and :b)"_s, {}};
    st.bind(u"a"_s, DateTimeText(period.start)).bind(u"b"_s, DateTimeText(period.end));
    return st;
}

} // namespace

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    static const QList<ColumnSpec> columns = {
        {u"szxm"_s, u"收支项目"_s, F::Text, false, 90},
        {u"companyid"_s, u"代号"_s, F::Text, false, 50},
        {u"companyinfo"_s, u"往来单位"_s, F::Text, false, 120},
        {u"amount"_s, u"票据金额"_s, F::Money, true, 80},
        {u"yhje"_s, u"优惠金额"_s, F::Money, true, 70},
        {u"sr"_s, u"收入"_s, F::Money, true, 80},
        {u"srzh"_s, u"收入账户"_s, F::Text, false, 80},
        {u"zc"_s, u"支出"_s, F::Money, true, 80},
        {u"zczh"_s, u"支出账户"_s, F::Text, false, 80},
        {u"jsbseqid"_s, u"流水"_s, F::Text, false, 50},
        {u"t_jbr.name"_s, u"经办人"_s, F::Text, false, 70},
        {u"fsrq"_s, u"生效日期"_s, F::Date, false, 90},
        {u"bz"_s, u"摘要"_s, F::Text, false, 140},
    };
    return columns;
}

const QStringList &ModeCaptions()
{
    static const QStringList captions = {u"按[拼音码]"_s, u"按[供货单位]"_s, u"按[代号]"_s};
    return captions;
}

SqlStatement OpeningQuery(int mode, const Period &period, const QString &value)
{
    SqlStatement st;
    switch (mode) {
    case OfAccount:
        // Both parameters are bound to the same account name, so rows moving money into or out of
        // that account match.
        st.sql = kBase + u" where (srzh=:c or zczh=:d)"_s;
        st.bind(u"c"_s, value).bind(u"d"_s, value);
        break;
    case BankMovements:
        // Here the two groups are joined by or, so a row of either bank item, or any row whose
        // account column is 账户往来, qualifies.
        st.sql = kBase + u" where (szxm=:a or szxm=:b) or (srzh=:c or zczh=:d)"_s;
        st.bind(u"a"_s, u"账户存入"_s)
            .bind(u"b"_s, u"账户取出"_s)
            .bind(u"c"_s, u"账户往来"_s)
            .bind(u"d"_s, u"账户往来"_s);
        break;
    case Borrowing:
    case Lending:
        st.sql = kBase + u" where (szxm=:a or szxm=:b) and companyinfo=:c"_s;
        // Borrowing lists 账户借入 and 账户还款, and lending lists 账户收款 and 账户借出: the szxm values the four
        // loan movements book.
        st.bind(u"a"_s, mode == Borrowing ? u"账户借入"_s : u"账户收款"_s)
            .bind(u"b"_s, mode == Borrowing ? u"账户还款"_s : u"账户借出"_s)
            .bind(u"c"_s, value);
        break;
    case OtherIncome:
    case OtherExpense:
        st.sql = kBase + u" where szxm=:a and companyinfo=:c"_s;
        st.bind(u"a"_s, mode == OtherIncome ? u"其它收入"_s : u"其它支出"_s).bind(u"c"_s, value);
        break;
    default:
        st = InPeriod(period);
        break;
    }
    return st;
}

SqlStatement Search(const Period &period, int mode, const QString &text, bool exact)
{
    const QString t = SearchText(text.trimmed());
    SqlStatement st = InPeriod(period);
    // In id mode the text must be digits only. For example, "12a" is refused, a number too large
    // for qint64 fails toLongLong and is refused too, and "0012" searches id 12. Empty text with
    // exact on searches companyid 0.
    if (mode == kIdMode) {
        qint64 id = 0;
        if (!t.isEmpty()) {
            bool ok = std::all_of(t.cbegin(), t.cend(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            });
            if (ok)
                id = t.toLongLong(&ok);
            if (!ok)
                throw UserError(ModeCaptions().at(kIdMode) + u"查询只能输入整数，请重新输入"_s);
        } else if (!exact) {
            return st;
        }
        st.sql += u" and companyid=:c"_s;
        st.bind(u"c"_s, id);
        return st;
    }
    // Mode 0 searches the pinyin code; any other non-id mode searches the company name.
    const QString column = mode == 0 ? u"pym"_s : u"companyinfo"_s;
    if (!exact && t.isEmpty())
        return st; // an empty fuzzy text lists the whole period
    if (exact) {
        st.sql += u" and "_s + column + u"=:c"_s;
        st.bind(u"c"_s, t);
    } else {
        // The text is escaped and wrapped in % so that it matches anywhere in the column.
        st.sql += u" and "_s + column + u" like :c escape '\\'"_s;
        st.bind(u"c"_s, u'%' + LikeEscaped(t) + u'%');
    }
    return st;
}

RowTarget TargetOf(const QString &szxm)
{
    // POS营业款 is the item the cash box handover books, so these rows lead to the handover history.
    if (szxm == u"POS营业款"_s)
        return RowTarget::CashBoxHistory;
    static const QStringList bills = {u"支付货款"_s,
                                      u"付退回款"_s,
                                      u"异动支付"_s,
                                      u"收销售款"_s,
                                      u"收退货款"_s,
                                      u"异动收入"_s,
                                      u"期初货款"_s};
    // Items not in the list lead nowhere.
    return bills.contains(szxm) ? RowTarget::BillCatalogue : RowTarget::None;
}

} // namespace mv::IncomeExpense
