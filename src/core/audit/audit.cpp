/*
 * Builds the bound SQL statements of the business audit over the journal table t_journal.
 * CountedKinds pairs each audited journal kind with a count column and, for most, an amount
 * column. HandBalanceKinds lists balance operations that share the single "yes" count. Their
 * union, AuditedKinds, filters every statement. Search sums them per operator, EntriesOf lists one
 * operator's rows, and CountsPerDay groups by day for Chart. The column names Search produces are
 * the keys of Columns().
 */
#include "core/audit/audit.h"

#include "core/audit/journal.h"
#include "core/data/datetime.h"
#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A column pair of the summary: how many entries of a kind, and their amount.
struct Counted
{
    // Search appends 'n' for the count placeholder and 'm' for the amount placeholder, e.g. k1n
    // and k1m.
    QString kindParam; // bound name of the kind
    QString kind;
    QString countField;
    // Drawer and Reprint have no amount column, matching Columns(), which shows only their counts.
    QString amountField; // empty: counted only
};

const QList<Counted> &CountedKinds()
{
    static const QList<Counted> kinds = {
        {u"k1"_s, JournalKind::LineDeleted, u"scs"_s, u"scje"_s},
        {u"k2"_s, JournalKind::SlipVoided, u"qks"_s, u"qkje"_s},
        {u"k3"_s, JournalKind::LineChanged, u"gjs"_s, u"gjje"_s},
        {u"k4"_s, JournalKind::Gift, u"zps"_s, u"zpje"_s},
        {u"k5"_s, JournalKind::BillDiscount, u"zks"_s, u"zkje"_s},
        {u"k6"_s, JournalKind::RoundOff, u"mls"_s, u"mlje"_s},
        {u"k7"_s, JournalKind::Drawer, u"kxs"_s, {}},
        {u"k8"_s, JournalKind::Return, u"ths"_s, u"thje"_s},
        {u"k9"_s, JournalKind::Reprint, u"cds"_s, {}},
    };
    return kinds;
}

// Member balances changed by hand: every balance operation but a paid recharge.
const QStringList &HandBalanceKinds()
{
    static const QStringList kinds = {JournalKind::PointsChange,
                                      JournalKind::Reward,
                                      JournalKind::Conversion,
                                      JournalKind::Transfer,
                                      JournalKind::UseRecharge};
    return kinds;
}

QStringList AuditedKinds()
{
    QStringList kinds;
    for (const Counted &c : CountedKinds())
        kinds << c.kind;
    return kinds + HandBalanceKinds();
}

// "kind in (:a0, :a1, ...)" over `kinds`, bound into `st`.
QString KindIn(SqlStatement &st, const QStringList &kinds, const QString &prefix)
{
    // Example: kinds {A, B} with prefix "h" give "kind in (:h0, :h1)" with h0 = A and h1 = B.
    QStringList names;
    for (int i = 0; i < kinds.size(); ++i) {
        const QString name = prefix + QString::number(i);
        names << u':' + name;
        st.bind(name, kinds.at(i));
    }
    return u"kind in ("_s + names.join(u", "_s) + u')';
}

} // namespace

namespace BusinessAudit {

const QStringList &ModeCaptions()
{
    static const QStringList captions = {u"按[操作员]"_s, u"按[收银台]"_s};
    return captions;
}

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    static const QList<ColumnSpec> columns = {
        {u"userid"_s, u"ID"_s, F::Text, false, 40},
        {u"username"_s, u"操作员"_s, F::Text, false, 90},
        {u"scs"_s, u"删除商品行"_s, F::Integer, true, 76},
        {u"scje"_s, u"删除金额"_s, F::Money, true, 76},
        {u"qks"_s, u"清空单据"_s, F::Integer, true, 66},
        {u"qkje"_s, u"清空金额"_s, F::Money, true, 76},
        {u"gjs"_s, u"改价改量"_s, F::Integer, true, 66},
        {u"gjje"_s, u"改价减少"_s, F::Money, true, 76},
        {u"zps"_s, u"赠品"_s, F::Integer, true, 50},
        {u"zpje"_s, u"赠品金额"_s, F::Money, true, 76},
        {u"zks"_s, u"整单折扣"_s, F::Integer, true, 66},
        {u"zkje"_s, u"折扣金额"_s, F::Money, true, 76},
        {u"mls"_s, u"抹零"_s, F::Integer, true, 50},
        {u"mlje"_s, u"抹零金额"_s, F::Money, true, 76},
        {u"kxs"_s, u"无销售开钱箱"_s, F::Integer, true, 86},
        {u"ths"_s, u"零售退回"_s, F::Integer, true, 66},
        {u"thje"_s, u"退回金额"_s, F::Money, true, 76},
        {u"yes"_s, u"手工改会员余额"_s, F::Integer, true, 96},
        {u"cds"_s, u"重打小票"_s, F::Integer, true, 66},
    };
    return columns;
}

SqlStatement Search(const Period &period, int mode, const QString &text, bool exact)
{
    SqlStatement st;
    QStringList parts;
    for (const Counted &c : CountedKinds()) {
        // Each placeholder appears once: the server's driver numbers them one by one.
        st.bind(c.kindParam + u'n', c.kind);
        parts << u"sum(case when kind = :"_s + c.kindParam + u"n then 1 else 0 end) as "_s
                     + c.countField;
        if (!c.amountField.isEmpty()) {
            st.bind(c.kindParam + u'm', c.kind);
            // A changed line counts what it took off (a raise counts against it); the others
            // count their size, a return's negative amount included.
            const QString amount =
                c.kind == JournalKind::LineChanged ? u"amount"_s : u"abs(amount)"_s;
            parts << u"sum(case when kind = :"_s + c.kindParam + u"m then "_s + amount
                         + u" else 0 end) as "_s + c.amountField;
        }
    }
    // The prefixes h and a differ from each other and from the kN names, so no bound name is used
    // twice.
    const QString hand = KindIn(st, HandBalanceKinds(), u"h"_s);
    parts << u"sum(case when "_s + hand + u" then 1 else 0 end) as yes"_s;
    const QString audited = KindIn(st, AuditedKinds(), u"a"_s);
    // The journal rows are limited to the period, with both ends included, and to the audited
    // kinds, so an operator with only other entries gets no row.
    QString where = u"czrq between :from and :to and "_s + audited;
    st.bind(u"from"_s, DateTimeText(period.start)).bind(u"to"_s, DateTimeText(period.end));
    if (!text.isEmpty()) {
        // Any mode other than ByTill, an out-of-range one included, searches by operator name.
        const QString column = mode == ByTill ? u"till"_s : u"username"_s;
        where +=
            exact ? u" and "_s + column + u" = :text"_s : u" and "_s + column + u" like :text"_s;
        st.bind(u"text"_s, exact ? text : u'%' + text + u'%');
    }
    st.sql = u"select userid, username, "_s + parts.join(u", "_s) + u" from t_journal where "_s
             + where + u" group by userid, username order by userid"_s;
    return st;
}

const QList<ColumnSpec> &EntryColumns()
{
    using F = ColumnFormat;
    static const QList<ColumnSpec> columns = {
        {u"seq"_s, u"序号"_s, F::Integer, false, 60},
        {u"czrq"_s, u"时间"_s, F::DateTime, false, 140},
        {u"username"_s, u"操作员"_s, F::Text, false, 80},
        {u"kind"_s, u"事项"_s, F::Text, false, 90},
        {u"object"_s, u"对象"_s, F::Text, false, 120},
        {u"amount"_s, u"金额"_s, F::Money, true, 80},
        {u"reason"_s, u"原因"_s, F::Text, false, 120},
        {u"detail"_s, u"明细"_s, F::Text, false, 260},
        {u"till"_s, u"收银台"_s, F::Text, false, 120},
    };
    return columns;
}

SqlStatement EntriesOf(const Period &period, qint64 userId)
{
    SqlStatement st;
    const QString audited = KindIn(st, AuditedKinds(), u"a"_s);
    // Ordering by seq lists the entries in journal order.
    st.sql = u"select seq, czrq, username, kind, object, amount, reason, detail, till "
             "from t_journal where userid = :u and czrq between :from and :to and "_s
             + audited + u" order by seq"_s;
    st.bind(u"u"_s, userId)
        .bind(u"from"_s, DateTimeText(period.start))
        .bind(u"to"_s, DateTimeText(period.end));
    return st;
}

SqlStatement CountsPerDay(const Period &period)
{
    SqlStatement st;
    const QString audited = KindIn(st, AuditedKinds(), u"a"_s);
    // Rows are grouped on the first ten characters of czrq; days with no audited entries produce
    // no row and so no bar.
    st.sql = u"select substr(czrq, 1, 10) as day, count(*) as n from t_journal "
             "where czrq between :from and :to and "_s
             + audited + u" group by substr(czrq, 1, 10) order by day"_s;
    st.bind(u"from"_s, DateTimeText(period.start)).bind(u"to"_s, DateTimeText(period.end));
    return st;
}

RetailStats::ChartData Chart(Db &db, const Period &period)
{
    RetailStats::ChartData chart;
    chart.title = u"每日审计事项"_s;
    chart.axisTitle = u"日期"_s;
    chart.valueTitle = u"次数"_s;
    Query q(db, CountsPerDay(period));
    q.exec();
    while (q.next())
        chart.bars.append({q.text(u"day"_s), static_cast<double>(q.integer(u"n"_s))});
    return chart;
}

} // namespace BusinessAudit

} // namespace mv
