/*
 * These tests check the initialisation operations against a seeded file on every engine. Each
 * operation empties just its own tables or bill lines. It writes exactly one t_log entry, made
 * from the LogStamp's user id and time. Users, rights, member grades, price strategies and the
 * tree roots survive. The helpers seed rows through plain SQL, and the last test checks that a
 * failing statement rolls back every deletion, the log rewrite included.
 */
#include <functional>
#include <gtest/gtest.h>

#include <QHash>

#include "core/admin/initialise.h"
#include "core/data/db.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// The user id 7 and the time must come back in t_log's userid and czrq. The seconds are whole, so
// the stored text matches exactly.
const LogStamp kStamp{7, QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7))};

// Counts rows, optionally filtered. An empty where is appended as is, so no clause is added.
qint64 Count(Db &db, const QString &table, const QString &where = {})
{
    return db
        .scalar(u"select count(*) from "_s + table
                + (where.isEmpty() ? where : u" where "_s + where))
        .toLongLong();
}

// Returns the first column of each result row as text, in the order the statement gives them.
QStringList Column(Db &db, const QString &sql)
{
    Query q(db, sql);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.raw().value(0).toString();
    return out;
}

void AddRows(Db &db, const QString &table, int n = 1)
{
    // Tables keyed by a number the program draws itself (largest + 1): only the data file numbers
    // such a row by itself.
    static const QHash<QString, QString> drawnKeys = {{u"t_bill_header"_s, u"bseqid"_s},
                                                      {u"t_company_info"_s, u"companyid"_s},
                                                      {u"t_goods_info"_s, u"goodsid"_s},
                                                      {u"t_jxc"_s, u"goodsid"_s},
                                                      {u"t_member"_s, u"memberid"_s},
                                                      {u"t_packno"_s, u"goodsid"_s},
                                                      {u"t_packthno"_s, u"goodsid"_s},
                                                      {u"t_price_cl"_s, u"jgclid"_s},
                                                      {u"t_stock"_s, u"goodsid"_s},
                                                      {u"t_user_info"_s, u"userid"_s}};
    // For a keyed table each insert takes the current largest key plus one. An empty t_member
    // therefore gets memberid 1, then 2. A table not in the map gets a row of default values.
    const QString key = drawnKeys.value(table);
    for (int i = 0; i < n; ++i)
        db.exec(key.isEmpty()
                    ? u"insert into "_s + table + u" default values"_s
                    : u"insert into "_s + table + u"("_s + key + u") select coalesce(max("_s + key
                          + u"), 0) + 1 from "_s + table);
}

// The name is spliced into the SQL unquoted and unbound, so it must not contain a single quote.
// The node always hangs under parentname '全部'.
void AddTreeNode(Db &db, const QString &table, const QString &column, const QString &name)
{
    db.exec(u"insert into "_s + table + u"("_s + column + u", parentname) values('"_s + name
            + u"', '全部')"_s);
}

// Writes the user row, with the id used as both userid and userbh. It also writes one right and
// one t_user_fz row, so InitialiseUsers has rights and group rows to remove.
void AddUser(Db &db, qint64 id, const QString &name)
{
    Query(db, u"insert into t_user_info(userid, userbh, name) values(:a, :a, :b)"_s)
        .bind(u"a"_s, id)
        .bind(u"b"_s, name)
        .exec();
    Query(db, u"insert into t_user_qx(userid, qxmc) values(:a, '顾客消费')"_s)
        .bind(u"a"_s, id)
        .exec();
    Query(db, u"insert into t_user_fz(userid, name) values(:a, :b)"_s)
        .bind(u"a"_s, id)
        .bind(u"b"_s, name)
        .exec();
}

struct InitialiseFixture : test::EngineTest
{
    // The czzy texts in insertion order. The tests expect exactly one entry per operation.
    QStringList log()
    {
        return Column(db, u"select czzy from t_log order by id"_s);
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, InitialiseFixture, test::AllEngines(), test::EngineName);

// Every table the system initialisation empties.
const QStringList kEmptiedTables = {
    u"t_bill_detail"_s, u"t_bill_header"_s,  u"t_buy_dd"_s,     u"t_buy_tj"_s,
    u"t_buy_rk"_s,      u"t_buy_th"_s,       u"t_check_rk"_s,   u"t_check_ck"_s,
    u"t_company_fz"_s,  u"t_company_info"_s, u"t_goods_info"_s, u"t_goods_price"_s,
    u"t_js_detail"_s,   u"t_jxc"_s,          u"t_member"_s,     u"t_member_gz"_s,
    u"t_packno"_s,      u"t_packthno"_s,     u"t_qxjb"_s,       u"t_rc"_s,
    u"t_sale"_s,        u"t_sale_ck"_s,      u"t_sale_dd"_s,    u"t_sale_gdqd"_s,
    u"t_sale_ls_th"_s,  u"t_sale_th"_s,      u"t_stock"_s,      u"t_store"_s,
    u"t_store_yd"_s,    u"t_sz_detail"_s,    u"t_user_fz"_s,    u"t_yd_rk"_s,
    u"t_yd_ck"_s,       u"t_yfjs_detail"_s,  u"t_yh_detail"_s,  u"t_ysjs_detail"_s,
    u"t_zp_detail"_s,   u"t_yy"_s,           u"t_yy_detail"_s,
};

const std::pair<QString, QString> kTrees[] = {{u"t_bmfl"_s, u"bmmc"_s},
                                              {u"t_goods_class"_s, u"class"_s},
                                              {u"t_kh_class"_s, u"khmc"_s},
                                              {u"t_store_info"_s, u"store"_s}};

// Seeds two rows in every emptied table, a child node under each tree root, an extra user, a
// member grade, an old log entry and a nonzero JZBSEQID. After the operation, only what the system
// initialisation keeps may be left.
TEST_P(InitialiseFixture, SystemDataEmptiesBusinessDataAndKeepsUsersRightsAndRoots)
{
    for (const QString &t : kEmptiedTables)
        AddRows(db, t, 2);
    for (const auto &[table, column] : kTrees)
        AddTreeNode(db, table, column, u"分店"_s);
    AddUser(db, 2, u"小李"_s);
    db.exec(u"insert into t_member_dj(hydj) values('金卡')"_s);
    db.exec(u"insert into t_log(czrq, userid, czzy) values('2026-01-01 08:00:00', 1, '旧的')"_s);
    db.exec(u"update t_jbsz set JZBSEQID=42"_s);
    // Rights and price strategies are counted before the call, since both must come through
    // unchanged.
    const qint64 rights = Count(db, u"t_user_qx"_s);
    const qint64 strategies = Count(db, u"t_price_cl"_s);

    InitialiseSystemData(db, kStamp);

    for (const QString &t : kEmptiedTables)
        EXPECT_EQ(Count(db, t), 0) << t.toStdString();
    for (const auto &[table, column] : kTrees)
        EXPECT_EQ(Column(db, u"select "_s + column + u" from "_s + table), QStringList{u"全部"_s})
            << table.toStdString();
    // The administrator and the added user both survive. The administrator's name reads as 系统管理员.
    EXPECT_EQ(Column(db, u"select name from t_user_info order by userid"_s),
              (QStringList{u"系统管理员"_s, u"小李"_s}));
    EXPECT_EQ(Count(db, u"t_user_qx"_s), rights);
    EXPECT_EQ(Count(db, u"t_member_dj"_s, u"hydj='金卡'"_s), 1);
    EXPECT_EQ(Count(db, u"t_price_cl"_s), strategies);
    // JZBSEQID is reset to 0 in place: t_jbsz still holds its single row.
    EXPECT_EQ(db.scalar(u"select JZBSEQID from t_jbsz"_s).toInt(), 0);
    EXPECT_EQ(Count(db, u"t_jbsz"_s), 1);

    // The log holds exactly the operation's own entry.
    Query q(db, u"select czrq, userid, czzy from t_log"_s);
    // The old '旧的' entry is gone. Only the operation's own entry remains, stamped with kStamp.
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(u"czrq"_s), u"2026-03-09 14:05:07"_s);
    EXPECT_EQ(q.integer(u"userid"_s), 7);
    EXPECT_EQ(q.text(u"czzy"_s), u"[系统数据初始化]"_s);
    EXPECT_FALSE(q.next());
}

TEST_P(InitialiseFixture, UsersKeepsOnlyTheAdministratorAndDropsTheRemovedUsersRights)
{
    AddUser(db, 2, u"小李"_s);
    AddUser(db, 3, u"小王"_s);
    // The administrator also gets a group row, so the zero count below shows t_user_fz is emptied
    // for every user.
    Query(db, u"insert into t_user_fz(userid, name) values(1, '系统管理员')"_s).exec();
    const qint64 adminRights = Count(db, u"t_user_qx"_s, u"userid=1"_s);
    ASSERT_GT(adminRights, 0);

    // Users 2 and 3 are removed together with their rights. User 1's rights are left as they were.
    InitialiseUsers(db, kStamp);

    EXPECT_EQ(Column(db, u"select name from t_user_info"_s), QStringList{u"系统管理员"_s});
    EXPECT_EQ(Count(db, u"t_user_fz"_s), 0);
    EXPECT_EQ(Count(db, u"t_user_qx"_s, u"userid=1"_s), adminRights);
    // A new user takes id 2 again and must not find the old user 2's rights.
    EXPECT_EQ(Count(db, u"t_user_qx"_s, u"userid<>1"_s), 0);
    EXPECT_EQ(log(), QStringList{u"[用户信息初始化]"_s});
}

// Each operation should empty only its listed tables. Every other table in the list must keep its
// two rows; t_goods_price and t_zp_detail are never in any emptied list.
TEST_P(InitialiseFixture, SimpleOperationsEmptyTheirTablesOnly)
{
    const struct
    {
        std::function<void(Db &, const LogStamp &)> run;
        QStringList emptied;
        QString logText;
    } cases[] = {
        {InitialiseGoods, {u"t_goods_info"_s}, u"[商品信息初始化]"_s},
        {InitialiseCustomers, {u"t_company_fz"_s, u"t_company_info"_s}, u"[客户信息初始化]"_s},
        {InitialiseMembers, {u"t_member"_s, u"t_member_gz"_s}, u"[会员信息初始化]"_s},
    };
    const QStringList all = {u"t_goods_info"_s,
                             u"t_company_fz"_s,
                             u"t_company_info"_s,
                             u"t_member"_s,
                             u"t_member_gz"_s,
                             u"t_goods_price"_s,
                             u"t_zp_detail"_s};
    for (const auto &c : cases) {
        // The log and all seven tables are reset for each case. This way, log() holds only this
        // case's entry and every table starts at two rows.
        db.exec(u"delete from t_log"_s);
        for (const QString &t : all) {
            db.exec(u"delete from "_s + t);
            AddRows(db, t, 2);
        }
        c.run(db, kStamp);
        for (const QString &t : all)
            EXPECT_EQ(Count(db, t), c.emptied.contains(t) ? 0 : 2)
                << c.logText.toStdString() << ' ' << t.toStdString();
        EXPECT_EQ(log(), QStringList{c.logText});
    }
}

// The range is inclusive at both ends. Of the four times per type, 00:00:00 and 23:59:59 on the
// 9th go, while 23:59:59 on the 8th and 00:00:00 on the 10th stay. A type the operation covers
// keeps 2 of its 4 lines; every other type keeps all 4.
TEST_P(InitialiseFixture, BillLinesOnlyOfTheirTypesWithinTheRange)
{
    const QStringList types = {u"购进入库"_s,
                               u"购进退货"_s,
                               u"销售出库"_s,
                               u"销售退回"_s,
                               u"盘点盈亏"_s,
                               u"库存报溢"_s,
                               u"零售出库"_s};
    const QStringList times = {u"2026-03-08 23:59:59"_s,
                               u"2026-03-09 00:00:00"_s,
                               u"2026-03-09 23:59:59"_s,
                               u"2026-03-10 00:00:00"_s};
    const QDateTime from(QDate(2026, 3, 9), QTime(0, 0));
    const QDateTime to(QDate(2026, 3, 9), QTime(23, 59, 59));
    const struct
    {
        BillLineKind kind;
        QStringList removed;
        QString logName;
    } cases[] = {
        {BillLineKind::Purchase, {u"购进入库"_s, u"购进退货"_s}, u"采购记录初始化"_s},
        {BillLineKind::Sale, {u"销售出库"_s, u"销售退回"_s}, u"销售记录初始化"_s},
        {BillLineKind::StockTake, {u"盘点盈亏"_s}, u"盈亏记录初始化"_s},
        {BillLineKind::Overflow, {u"库存报溢"_s}, u"报溢记录初始化"_s},
    };
    for (const auto &c : cases) {
        db.exec(u"delete from t_bill_detail"_s);
        db.exec(u"delete from t_log"_s);
        for (const QString &type : types)
            for (const QString &at : times)
                Query(db, u"insert into t_bill_detail(ywlx, fsrq) values(:a, :b)"_s)
                    .bind(u"a"_s, type)
                    .bind(u"b"_s, at)
                    .exec();

        InitialiseBillLines(db, kStamp, c.kind, from, to);

        for (const QString &type : types) {
            // The two lines of the day go, the ones a second outside stay.
            const qint64 left = Count(db, u"t_bill_detail"_s, u"ywlx='"_s + type + u"'"_s);
            EXPECT_EQ(left, c.removed.contains(type) ? 2 : 4)
                << c.logName.toStdString() << ' ' << type.toStdString();
            if (c.removed.contains(type)) {
                EXPECT_EQ(Column(db,
                                 u"select fsrq from t_bill_detail where ywlx='"_s + type
                                     + u"' order by fsrq"_s),
                          (QStringList{times.first(), times.last()}));
            }
        }
        // The log text names the operation in brackets, followed by both ends of the range as
        // written.
        EXPECT_EQ(log(),
                  QStringList{u'[' + c.logName
                              + u"],起止:2026-03-09 00:00:00-终止2026-03-09 23:59:59"_s});
    }
}

// With from after to, no line can match, so the line at noon on the 9th stays. The operation is
// still logged, with the reversed range as given.
TEST_P(InitialiseFixture, RangeStartingAfterItsEndDeletesNothingButLogs)
{
    db.exec(u"insert into t_bill_detail(ywlx, fsrq) values('购进入库', '2026-03-09 12:00:00')"_s);
    const QDateTime from(QDate(2026, 3, 10), QTime(0, 0));
    const QDateTime to(QDate(2026, 3, 8), QTime(23, 59, 59));
    InitialiseBillLines(db, kStamp, BillLineKind::Purchase, from, to);
    EXPECT_EQ(Count(db, u"t_bill_detail"_s), 1);
    EXPECT_EQ(log(),
              QStringList{u"[采购记录初始化],起止:2026-03-10 00:00:00-终止2026-03-08 23:59:59"_s});
}

// Both tables are seeded with totals 0, 0, -1.5 and 0.25. Clearing only zero rows removes the two
// zeros and leaves 2; a full clear leaves 0. The other table must keep its 4 rows.
TEST_P(InitialiseFixture, StockClearingAllOrOnlyZeroRows)
{
    const struct
    {
        StockTable table;
        bool zeroOnly;
        QString name;
        QString other;
        qint64 left;
        QString logText;
    } cases[] = {
        {StockTable::Status, false, u"t_stock"_s, u"t_store"_s, 0, u"[库存状况]清零"_s},
        {StockTable::Status, true, u"t_stock"_s, u"t_store"_s, 2, u"[库存状况]0库存清零"_s},
        {StockTable::Distribution, false, u"t_store"_s, u"t_stock"_s, 0, u"[库存分布]清零"_s},
        {StockTable::Distribution, true, u"t_store"_s, u"t_stock"_s, 2, u"[库存分布]0库存清零"_s},
    };
    for (const auto &c : cases) {
        db.exec(u"delete from t_log"_s);
        for (const QString &t : {u"t_stock"_s, u"t_store"_s}) {
            db.exec(u"delete from "_s + t);
            for (int id = 1; id <= 4; ++id)
                Query(db, u"insert into "_s + t + u"(goodsid, total) values(:a, :b)"_s)
                    .bind(u"a"_s, id)
                    .bind(u"b"_s, id <= 2 ? 0.0 : (id == 3 ? -1.5 : 0.25))
                    .exec();
        }
        ClearStock(db, kStamp, c.table, c.zeroOnly);
        EXPECT_EQ(Count(db, c.name), c.left) << c.logText.toStdString();
        // In both modes no row with a zero total may remain. Negative and fractional totals count
        // as nonzero.
        EXPECT_EQ(Count(db, c.name, u"total=0"_s), 0) << c.logText.toStdString();
        EXPECT_EQ(Count(db, c.other), 4) << c.logText.toStdString();
        EXPECT_EQ(log(), QStringList{c.logText});
    }
}

// Both operations fail partway: the system initialisation at its last table, after the log was
// already rewritten, and the member initialisation at t_member_gz. Everything they deleted must
// come back, and so must the old log.
TEST_P(InitialiseFixture, AFailingStatementRollsEverythingBackWithTheLogEntry)
{
    db.exec(u"insert into t_log(czrq, userid, czzy) values('2026-01-01 08:00:00', 1, '旧的')"_s);
    for (const QString &t : {u"t_bill_detail"_s, u"t_member"_s, u"t_member_gz"_s, u"t_zp_detail"_s})
        AddRows(db, t, 2);
    AddTreeNode(db, u"t_goods_class"_s, u"class"_s, u"美发"_s);
    // The system initialisation fails at its very last table, after the log was rewritten;
    // the member initialisation at its second one.
    failOn(u"delete"_s, u"t_zp_detail"_s);
    failOn(u"delete"_s, u"t_member_gz"_s);

    EXPECT_THROW(InitialiseSystemData(db, kStamp), DbError);
    EXPECT_THROW(InitialiseMembers(db, kStamp), DbError);

    EXPECT_EQ(log(), QStringList{u"旧的"_s});
    for (const QString &t : {u"t_bill_detail"_s, u"t_member"_s, u"t_member_gz"_s, u"t_zp_detail"_s})
        EXPECT_EQ(Count(db, t), 2) << t.toStdString();
    // The class node added above survives the failed reset, so t_goods_class still holds two rows.
    EXPECT_EQ(Count(db, u"t_goods_class"_s), 2);
    // The failures leave no transaction open behind them.
    EXPECT_EQ(db.transactionDepth(), 0);
}

} // namespace
