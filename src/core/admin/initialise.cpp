/*
 * Empties business tables for the data initialisations. Each operation runs in a single
 * transaction, which also writes a t_log row and a journal entry. Both carry the caller's
 * LogStamp. Most operations go through Logged(). InitialiseSystemData opens its own transaction,
 * because it empties t_log itself and must write its entry after that. The tree tables keep their
 * root row named "全部". Bill-line and stock clearing build both the delete statement and the log
 * text from the kind passed in.
 */
#include "core/admin/initialise.h"

#include <initializer_list>

#include "core/admin/session.h"
#include "core/admin/users.h"
#include "core/audit/journal.h"
#include "core/data/clock.h"
#include "core/data/datetime.h"
#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The root name bound as :a by KeepTreeRoot, so each tree delete spares that one row.
const QString kTreeRoot = u"全部"_s;

void Run(Db &db, const QString &sql)
{
    Query(db, sql).exec();
}

// Statements run in the order given; none opens a transaction, so they rely on the caller's.
void RunAll(Db &db, std::initializer_list<QString> statements)
{
    for (const QString &sql : statements)
        Run(db, sql);
}

// Deletes every row of a tree table except its root.
void KeepTreeRoot(Db &db, const QString &sql)
{
    // The statement must name the root parameter :a.
    Query(db, sql).bind(u"a"_s, kTreeRoot).exec();
}

// The stamp's moment as the journal's clock.
class StampClock : public Clock
{
public:
    explicit StampClock(QDateTime at)
        : m_at(std::move(at))
    {}
    QDateTime now() const override
    {
        return m_at;
    }

private:
    QDateTime m_at;
};

void AppendLog(Db &db, const LogStamp &stamp, const QString &text)
{
    // The t_log row and the journal entry are written in the caller's transaction; the journal's
    // session carries only the stamp's user id and name.
    Query(db, u"insert into t_log(czrq, userid, czzy) values(:a, :b, :c)"_s)
        .bind(u"a"_s, stamp.at)
        .bind(u"b"_s, stamp.userId)
        .bind(u"c"_s, text)
        .exec();
    Session session;
    session.userId = stamp.userId;
    session.userName = stamp.userName;
    JournalEntry e;
    e.kind = JournalKind::Initialise;
    e.object = text;
    AppendJournal(db, session, StampClock(stamp.at), e);
}

// Runs `statements` and logs `text`, all in one transaction.
template <typename F> void Logged(Db &db, const LogStamp &stamp, const QString &text, F statements)
{
    Transaction tx(db);
    statements();
    AppendLog(db, stamp, text);
    // Commit comes last, so a throw from the statements or from the log entry never reaches it.
    tx.commit();
}

} // namespace

SqlStatement OperationLogList::All()
{
    // Ties on the operation time fall back to id order.
    return {u"select * from t_log_detail order by czrq, id"_s, {}};
}

void InitialiseSystemData(Db &db, const LogStamp &stamp)
{
    // Its own transaction rather than Logged(), because the log entry must come after "delete from
    // t_log" below, or it would be deleted with the rest.
    Transaction tx(db);
    RunAll(db, {u"delete from t_bill_detail"_s, u"delete from t_bill_header"_s});
    KeepTreeRoot(db, u"delete from t_bmfl where bmmc<>:a"_s);
    RunAll(db,
           {u"delete from t_buy_dd"_s,
            u"delete from t_buy_tj"_s,
            u"delete from t_buy_rk"_s,
            u"delete from t_buy_th"_s,
            u"delete from t_check_rk"_s,
            u"delete from t_check_ck"_s,
            u"delete from t_company_fz"_s,
            u"delete from t_company_info"_s});
    KeepTreeRoot(db, u"delete from t_goods_class where class<>:a"_s);
    RunAll(db,
           {u"delete from t_goods_info"_s,
            u"delete from t_goods_price"_s,
            u"delete from t_js_detail"_s,
            u"delete from t_jxc"_s,
            // The settlement counter kept in the settings row starts again.
            u"update t_jbsz set JZBSEQID=0"_s});
    KeepTreeRoot(db, u"delete from t_kh_class where khmc<>:a"_s);
    RunAll(db,
           {u"delete from t_member"_s,
            u"delete from t_member_gz"_s,
            u"delete from t_packno"_s,
            u"delete from t_packthno"_s,
            u"delete from t_qxjb"_s,
            u"delete from t_rc"_s,
            u"delete from t_sale"_s,
            u"delete from t_sale_ck"_s,
            u"delete from t_sale_dd"_s,
            u"delete from t_sale_gdqd"_s,
            u"delete from t_sale_ls_th"_s,
            u"delete from t_sale_th"_s,
            u"delete from t_stock"_s,
            u"delete from t_store"_s});
    KeepTreeRoot(db, u"delete from t_store_info where store<>:a"_s);
    RunAll(db,
           {u"delete from t_store_yd"_s,
            u"delete from t_sz_detail"_s,
            u"delete from t_user_fz"_s,
            u"delete from t_log"_s});
    // The new log starts with this operation.
    AppendLog(db, stamp, u"[系统数据初始化]"_s);
    RunAll(db,
           {u"delete from t_yd_rk"_s,
            u"delete from t_yd_ck"_s,
            u"delete from t_yfjs_detail"_s,
            u"delete from t_yh_detail"_s,
            u"delete from t_ysjs_detail"_s,
            u"delete from t_zp_detail"_s,
            // The appointment book's bookings name members and items that are gone now; the
            // stylists' hours, blocked periods and the reasons list stay with the staff.
            u"delete from t_yy_detail"_s,
            u"delete from t_yy"_s});
    tx.commit();
}

void InitialiseGoods(Db &db, const LogStamp &stamp)
{
    Logged(db, stamp, u"[商品信息初始化]"_s, [&] {
        Run(db, u"delete from t_goods_info"_s);
    });
}

void InitialiseCustomers(Db &db, const LogStamp &stamp)
{
    Logged(db, stamp, u"[客户信息初始化]"_s, [&] {
        RunAll(db, {u"delete from t_company_fz"_s, u"delete from t_company_info"_s});
    });
}

void InitialiseUsers(Db &db, const LogStamp &stamp)
{
    Logged(db, stamp, u"[用户信息初始化]"_s, [&] {
        // Every user whose name equals kAdministratorName stays, duplicates of that name included.
        Query(db, u"delete from t_user_info where name<>:a"_s)
            .bind(u"a"_s, kAdministratorName)
            .exec();
        Run(db, u"delete from t_user_fz"_s);
        // User ids are drawn as the largest + 1, so the next new user would otherwise inherit
        // the rights left behind by a removed one.
        Run(db, u"delete from t_user_qx where userid not in (select userid from t_user_info)"_s);
    });
}

void InitialiseMembers(Db &db, const LogStamp &stamp)
{
    Logged(db, stamp, u"[会员信息初始化]"_s, [&] {
        RunAll(db, {u"delete from t_member"_s, u"delete from t_member_gz"_s});
    });
}

namespace {

// The log name and the one or two business types (matched against ywlx) of a BillLineKind.
struct BillLineGroup
{
    QString logName;
    QString type1;
    QString type2; // empty when the group has one type
};

// Overflow, and any value outside the enum, falls out of the switch to the overflow group.
BillLineGroup GroupOf(BillLineKind kind)
{
    switch (kind) {
    case BillLineKind::Purchase:
        return {u"采购记录初始化"_s, u"购进入库"_s, u"购进退货"_s};
    case BillLineKind::Sale:
        return {u"销售记录初始化"_s, u"销售出库"_s, u"销售退回"_s};
    case BillLineKind::StockTake:
        return {u"盈亏记录初始化"_s, u"盘点盈亏"_s, {}};
    case BillLineKind::Overflow:
        break;
    }
    return {u"报溢记录初始化"_s, u"库存报溢"_s, {}};
}

} // namespace

QString BillLinesLogText(BillLineKind kind, const QDateTime &from, const QDateTime &to)
{
    // For a sale the text is "[销售记录初始化],起止:" followed by the start's text, "-终止" and the end's
    // text.
    return u'[' + GroupOf(kind).logName + u"],起止:"_s + DateTimeText(from) + u"-终止"_s
           + DateTimeText(to);
}

void InitialiseBillLines(
    Db &db, const LogStamp &stamp, BillLineKind kind, const QDateTime &from, const QDateTime &to)
{
    const BillLineGroup group = GroupOf(kind);
    Logged(db, stamp, BillLinesLogText(kind, from, to), [&] {
        // Two types need the "or" form and a :d binding; a one-type group binds only :c. "between"
        // includes both ends, so a start after the end matches no row.
        Query q(db,
                group.type2.isEmpty()
                    ? u"delete from t_bill_detail where (fsrq between :a and :b) and ywlx=:c"_s
                    : u"delete from t_bill_detail where (fsrq between :a and :b) "
                      "and (ywlx=:c or ywlx=:d)"_s);
        q.bind(u"a"_s, from).bind(u"b"_s, to).bind(u"c"_s, group.type1);
        if (!group.type2.isEmpty())
            q.bind(u"d"_s, group.type2);
        q.exec();
    });
}

QString ClearStockLogText(StockTable table, bool zeroOnly)
{
    // Distribution with zeroOnly gives "[库存分布]0库存清零"; Status without it gives "[库存状况]清零".
    const QString name = table == StockTable::Status ? u"[库存状况]"_s : u"[库存分布]"_s;
    return name + (zeroOnly ? u"0库存清零"_s : u"清零"_s);
}

void ClearStock(Db &db, const LogStamp &stamp, StockTable table, bool zeroOnly)
{
    const QString sql =
        table == StockTable::Status ? u"delete from t_stock"_s : u"delete from t_store"_s;
    Logged(db, stamp, ClearStockLogText(table, zeroOnly), [&] {
        // zeroOnly appends " where total=0" to the chosen table's delete; otherwise every row
        // goes.
        Run(db, zeroOnly ? sql + u" where total=0"_s : sql);
    });
}

} // namespace mv
