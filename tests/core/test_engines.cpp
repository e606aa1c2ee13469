// Postings, held slips and the server's own failure modes, on the data file and on the server.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QFile>
#include <QSqlDriver>

#include "builders.h"
#include "core/admin/login.h"
#include "core/admin/password.h"
#include "core/admin/serverbackup.h"
#include "core/admin/session.h"
#include "core/data/db.h"
#include "core/data/migrate.h"
#include "core/data/schema.h"
#include "core/data/writebatch.h"
#include "core/members/recharge.h"
#include "core/pos/heldslips.h"
#include "core/pos/posting.h"
#include "engines.h"
#include "memberrows.h"
#include "rowtext.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// What a 5-line member sale costs on the server, in exchanges with it (see the test below): 5,
// whatever the number of lines up to the statements' slice. The begin with the write lock; the
// slip with its items and stock rows; the member, settings, walk-in customer, bill number and
// journal head; everything the posting writes, as one statement; the commit.
constexpr qsizetype kServerPostingRoundTrips = 5;

class EnginePosting : public test::EngineTest
{
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        session.userId = 1;
        session.userName = u"系统管理员"_s;
        test::ItemRow item;
        item.goodsid = 1;
        item.goods = u"洗剪吹"_s;
        test::AddItem(db, item);
        db.exec(u"update t_goods_info set dpjfqy=1 where goodsid=1"_s);
        db.exec(
            u"insert into t_store(store, goodsid, total, amount, price) values('', 1, 10, 30, 3)"_s);
        db.exec(u"insert into t_stock(goodsid, total, amount, price) values(1, 10, 30, 3)"_s);
        test::InsertMember(db,
                           {.memberid = 1,
                            .card = u"A1"_s,
                            .member = u"会员"_s,
                            .jf = 0,
                            .dzqb = 50,
                            .kycs = 2,
                            .xfcs = 0});
        db.exec(u"update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1"_s);
    }
    void ringUp(double quantity, double price, bool isReturn = false)
    {
        Query(db,
              isReturn ? u"insert into t_sale_ls_th(goodsid, goods, price, total, amount, bz) "
                         "values(1, '洗剪吹', :p, :t, :a, '')"_s
                       : u"insert into t_sale(goodsid, goods, price, total, amount, bz) "
                         "values(1, '洗剪吹', :p, :t, :a, '')"_s)
            .bind(u"p"_s, price)
            .bind(u"t"_s, quantity)
            .bind(u"a"_s, price * quantity)
            .exec();
    }
    // What a posting writes, as counts and balances: equal before and after a posting that failed.
    QString written()
    {
        QString s;
        for (const char16_t *t : {u"t_bill_header",
                                  u"t_bill_detail",
                                  u"t_member_gz",
                                  u"t_packthno",
                                  u"t_packno",
                                  u"t_sale",
                                  u"t_sale_ls_th"})
            s += QString::number(count(QString::fromUtf16(t))) + u' ';
        s += QString::number(real(u"select total from t_stock where goodsid=1"_s)) + u' ';
        s += QString::number(real(u"select jf from t_member"_s)) + u'/'
             + QString::number(real(u"select dzqb from t_member"_s));
        return s;
    }
    CheckoutInput memberSale(double wallet, double tendered)
    {
        CheckoutInput in;
        in.slip.card = u"a1"_s; // cards compare without letter case on both engines
        in.wallet = wallet;
        in.tendered = tendered;
        return in;
    }

    Session session;
    test::FakeClock clock{QDateTime(QDate(2026, 5, 1), QTime(9, 30, 15))};
};
INSTANTIATE_TEST_SUITE_P(Engines, EnginePosting, test::AllEngines(), test::EngineName);

TEST_P(EnginePosting, MemberSaleThenReturnMoveStockWalletPointsAndNumbers)
{
    ringUp(2, 20);
    const PostingResult sale = PostCheckout(db, session, clock, memberSale(15, 30));
    EXPECT_EQ(sale.bseqid, 1);
    EXPECT_DOUBLE_EQ(sale.change, 5);
    ASSERT_TRUE(sale.member);
    EXPECT_DOUBLE_EQ(sale.member->wallet, 35);
    EXPECT_DOUBLE_EQ(sale.member->points, 4);
    EXPECT_DOUBLE_EQ(real(u"select total from t_stock where goodsid=1"_s), 8);
    EXPECT_DOUBLE_EQ(real(u"select total from t_store where goodsid=1 and store=''"_s), 8);
    EXPECT_DOUBLE_EQ(real(u"select cb from t_bill_detail"_s), 6);
    EXPECT_DOUBLE_EQ(real(u"select ml from t_bill_detail"_s), 34);
    EXPECT_DOUBLE_EQ(real(u"select czje from t_bill_header where bseqid=1"_s), 15);
    EXPECT_EQ(db.scalar(u"select fsrq from t_bill_header"_s).toString(), u"2026-05-01 00:00:00"_s);
    EXPECT_EQ(db.scalar(u"select czrq from t_bill_detail"_s).toString(), u"2026-05-01 09:30:15"_s);
    EXPECT_EQ(count(u"t_sale"_s), 0);
    EXPECT_EQ(count(u"t_packthno where packthno=1"_s), 1);
    // The walk-in customer is made once, on the first bill.
    EXPECT_EQ(count(u"t_company_info where companyinfo='散客'"_s), 1);

    ringUp(1, 20, true);
    SlipOptions back;
    back.card = u"A1"_s;
    const PostingResult ret = PostRetailReturn(db, session, clock, back);
    EXPECT_EQ(ret.bseqid, 2);
    EXPECT_DOUBLE_EQ(ret.member->points, 2);
    EXPECT_DOUBLE_EQ(real(u"select total from t_stock where goodsid=1"_s), 9);
    EXPECT_DOUBLE_EQ(real(u"select amount from t_bill_header where bseqid=2"_s), -20);
    EXPECT_EQ(count(u"t_member_gz where card='A1'"_s), 2);
    EXPECT_DOUBLE_EQ(real(u"select sum(xfqb) from t_member_gz"_s), -15);
    // The bill view joins header, line, item and member on both engines.
    EXPECT_EQ(count(u"t_detail where member='会员' and goods='洗剪吹'"_s), 2);
}

// The exchanges a till waits for while the server posts a 5-line member sale, counted in the
// driver's own connection: libpq's trace of the messages, one "ready for query" from the server
// closing each exchange. The first sale prepares the statements the connection keeps.
TEST_P(EnginePosting, ServerRoundTripsOfAMemberSale)
{
    if (!db.isServer())
        GTEST_SKIP() << "a data file has no round trips";
    const QVariant handle = db.connection().driver()->handle();
    ASSERT_TRUE(handle.isValid());
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    ASSERT_NE(conn, nullptr);
    const auto sale = [&] {
        for (int i = 0; i < 5; ++i)
            ringUp(1, 2);
        PostCheckout(db, session, clock, memberSale(0, 10));
    };
    sale();

    char *text = nullptr;
    size_t size = 0;
    FILE *trace = open_memstream(&text, &size);
    ASSERT_NE(trace, nullptr);
    for (int i = 0; i < 5; ++i)
        ringUp(1, 2);
    PQtrace(conn, trace);
    PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    PostCheckout(db, session, clock, memberSale(0, 10));
    PQuntrace(conn);
    std::fclose(trace);
    const QString log = QString::fromUtf8(text, qsizetype(size));
    std::free(text);
    const qsizetype roundTrips = log.count(u"ReadyForQuery"_s);
    RecordProperty("round_trips", int(roundTrips));
    EXPECT_GT(roundTrips, 0);
    EXPECT_LE(roundTrips, kServerPostingRoundTrips) << log.toStdString();
}

// A posting's writes go together: the parts of a batch keep their own parameters (the same name
// bound to different values in two parts), quoted texts with a colon stay as they are, and each
// part writes as it would alone, on a data file and as one statement on the server.
TEST_P(EnginePosting, WriteBatchPartsKeepTheirOwnParameters)
{
    Transaction tx(db);
    WriteBatch batch(db);
    batch.add(u"update t_member set member = :a where card = :c"_s)
        .bind(u"a"_s, u"甲"_s)
        .bind(u"c"_s, u"A1"_s);
    batch.add(u"insert into t_member_gz(card, cznr, bz) values(:c, :a, 'x:y')"_s)
        .bind(u"c"_s, u"A1"_s)
        .bind(u"a"_s, u"乙"_s);
    batch.run();
    tx.commit();
    EXPECT_EQ(db.scalar(u"select member from t_member"_s).toString(), u"甲"_s);
    EXPECT_EQ(test::RowText(db, u"select card, cznr, bz from t_member_gz"_s), u"A1/乙/x:y"_s);
}

TEST(WriteBatch, PlaceholdersAreRenamedOutsideQuotedTexts)
{
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"a = :x and b = :y1", u"a = :p_x and b = :p_y1"},
        {u"a = 't:x' or a = :x", u"a = 't:x' or a = :p_x"},
        {u"a = 'it''s :z' and b = :w", u"a = 'it''s :z' and b = :p_w"},
        {u"cast(:v as bigint), :v::text", u"cast(:p_v as bigint), :p_v::text"},
        {u"a = : x", u"a = : x"},
    };
    for (const auto &[sql, renamed] : cases)
        EXPECT_EQ(PrefixPlaceholders(QString::fromUtf16(sql), u"p_"_s),
                  QString::fromUtf16(renamed));
}

TEST_P(EnginePosting, SettlementsTakePointsAndUseCounts)
{
    db.exec(u"update t_member set jf=30"_s);
    ringUp(1, 145);
    const PostingResult byPoints =
        PostPointsSettlement(db, session, clock, {memberSale(0, 0).slip, {}});
    EXPECT_DOUBLE_EQ(byPoints.pointsSpent, 14);
    EXPECT_DOUBLE_EQ(byPoints.member->points, 16);

    ringUp(1, 10);
    const PostingResult byUse =
        PostUseCountSettlement(db, session, clock, {memberSale(0, 0).slip, {}});
    EXPECT_EQ(byUse.bseqid, 2);
    EXPECT_EQ(byUse.member->uses, 1);
    EXPECT_EQ(db.scalar(u"select kycs from t_member"_s).toLongLong(), 1);
    EXPECT_EQ(db.scalar(u"select xfcs from t_member"_s).toLongLong(), 2);
}

TEST_P(EnginePosting, RefusalsAndFailuresWriteNothingAndKeepTheSlip)
{
    ringUp(2, 20);
    const QString before = written();
    // More from the wallet than it holds: refused inside the transaction.
    EXPECT_THROW(PostCheckout(db, session, clock, memberSale(60, 0)), UserError);
    EXPECT_EQ(written(), before);
    // A failure halfway (a counter table gone): every line, stock move and balance goes back.
    db.exec(u"drop table t_packthno"_s);
    try {
        PostCheckout(db, session, clock, memberSale(15, 30));
        FAIL() << "posted";
    } catch (const PostingFailed &e) {
        EXPECT_EQ(e.message(), u"零售失败"_s);
    }
    db.exec(u"create table t_packthno (goodsid INTEGER PRIMARY KEY, packthno INTEGER DEFAULT 0, "
            "pjcb double precision DEFAULT 0)"_s);
    EXPECT_EQ(written(), before);
    // The same connection posts the kept slip afterwards.
    EXPECT_EQ(PostCheckout(db, session, clock, memberSale(15, 30)).bseqid, 1);
}

TEST_P(EnginePosting, HeldSlipComesBackWhole)
{
    ringUp(2, 20);
    ringUp(1, 5);
    const QDateTime heldAt(QDate(2026, 5, 1), QTime(9, 0, 1));
    ASSERT_TRUE(HoldSlip(db, session, clock, heldAt, u"A1"_s));
    EXPECT_EQ(count(u"t_sale"_s), 0);
    EXPECT_EQ(count(u"t_sale_gdqd"_s), 2);
    const RetrievedSlip back = RetrieveSlip(db, session, clock, heldAt, {});
    EXPECT_EQ(back.card, u"A1"_s);
    EXPECT_EQ(count(u"t_sale_gdqd"_s), 0);
    EXPECT_DOUBLE_EQ(real(u"select sum(amount) from t_sale"_s), 45);
}

// Member money on both engines: a recharge, a use-count top-up and a transfer onto another card,
// each with its journal rows; a failure in the journal leaves the member as it was.
TEST_P(EnginePosting, RechargeTopUpAndTransferMoveTheMemberWithTheirJournal)
{
    using Op = BalanceOperation;
    test::InsertMember(db,
                       {.memberid = 2,
                        .card = u"B2"_s,
                        .member = u"会员乙"_s,
                        .jf = 5,
                        .dzqb = 1,
                        .kycs = 0,
                        .xfcs = 0});
    EXPECT_TRUE(
        PostBalanceOperation(db, session, clock, test::Balance(Op::Recharge, u"a1"_s, u"100"_s))
            .done);
    EXPECT_DOUBLE_EQ(real(u"select dzqb from t_member where memberid=1"_s), 150);
    EXPECT_TRUE(
        PostBalanceOperation(db, session, clock, test::Balance(Op::UseRecharge, u"A1"_s, u"3"_s))
            .done);
    EXPECT_EQ(db.scalar(u"select kycs from t_member where memberid=1"_s).toLongLong(), 5);

    const QString before = QString::number(real(u"select dzqb from t_member where memberid=1"_s));
    failInserts(u"t_member_gz"_s);
    EXPECT_ANY_THROW(
        PostBalanceOperation(db, session, clock, test::Balance(Op::Recharge, u"A1"_s, u"7"_s)));
    EXPECT_EQ(QString::number(real(u"select dzqb from t_member where memberid=1"_s)), before);
    db.exec(db.isServer() ? u"drop trigger fail_t_member_gz on t_member_gz"_s
                          : u"drop trigger fail_t_member_gz"_s);

    const BalanceResult moved = PostBalanceOperation(
        db, session, clock, test::Balance(Op::Transfer, u"A1"_s, {}, {}, u"B2"_s));
    EXPECT_TRUE(moved.done);
    EXPECT_EQ(moved.showCard.toUpper(), u"B2"_s);
    // Everything of A1 is on B2 now, and every movement has its journal row.
    EXPECT_DOUBLE_EQ(real(u"select dzqb from t_member where card='b2'"_s), 151);
    EXPECT_DOUBLE_EQ(real(u"select dzqb from t_member where card='A1'"_s), 0);
    EXPECT_GE(count(u"t_member_gz"_s), 4);
}

// The login reaches the data by the source config.ini names: a file's path or a server address.
TEST_P(EnginePosting, LoginAdmitsTheAdministratorAndStampsTheLoginTime)
{
    const QString source = home.dataSource(GetParam());
    db.close();
    LoginOutcome out = LogIn(db, clock, {source, u"1"_s, kDefaultUserPassword});
    ASSERT_EQ(out.kind, LoginOutcome::Kind::Admitted);
    EXPECT_EQ(out.session.userId, 1);
    EXPECT_EQ(db.engine(), GetParam());
    EXPECT_FALSE(db.isReadOnly());
    EXPECT_EQ(db.scalar(u"select ZUIHOUDENGLU from t_jbsz"_s).toString(), u"2026-05-01 09:30:15"_s);
    out = LogIn(db, clock, {source, u"1"_s, u"wrong"_s});
    EXPECT_EQ(out.kind, LoginOutcome::Kind::Refused);
}

// The server only: a till whose connection drops in the middle of a posting.
TEST_P(EnginePosting, ConnectionLostMidPostingKeepsTheSlipAndTheNextPostingReconnects)
{
    if (!db.isServer())
        GTEST_SKIP() << "a data file has no connection to lose";
    ringUp(2, 20);
    const QString before = written();
    // The server ends this till's session while the bill header is being written.
    db.exec(u"create function cut_till() returns trigger language plpgsql as "
            "'begin perform pg_terminate_backend(pg_backend_pid()); return new; end'"_s);
    db.exec(u"create trigger cut_till before insert on t_bill_header for each row "
            "execute function cut_till()"_s);
    try {
        PostCheckout(db, session, clock, memberSale(15, 30));
        FAIL() << "posted";
    } catch (const PostingFailed &e) {
        EXPECT_TRUE(e.message().startsWith(u"零售失败"_s));
        EXPECT_TRUE(e.message().contains(u"连接中断"_s)) << e.message().toStdString();
    }

    // Seen from another till: nothing half written, the slip still there.
    Db other;
    other.open(home.dataSource(Engine::Server));
    other.exec(u"drop trigger cut_till on t_bill_header"_s);
    EXPECT_EQ(other.scalar(u"select count(*) from t_bill_detail"_s).toInt(), 0);
    EXPECT_EQ(other.scalar(u"select count(*) from t_sale"_s).toInt(), 1);
    EXPECT_DOUBLE_EQ(other.scalar(u"select total from t_stock"_s).toDouble(), 10);
    other.close();

    // The till's next posting opens a new connection and posts the kept slip once.
    const PostingResult r = PostCheckout(db, session, clock, memberSale(15, 30));
    EXPECT_EQ(r.bseqid, 1);
    EXPECT_DOUBLE_EQ(r.member->wallet, 35);
    EXPECT_NE(written(), before);
    EXPECT_EQ(count(u"t_bill_header"_s), 1);
}

} // namespace

namespace {

// "把数据迁移到服务器" and back: a file with bills, members and journal rows goes to an empty
// server database and comes back into a new file with every row and total; numbering goes on
// after the copied numbers on the server.
TEST(Migration, FileToServerAndBackKeepsEveryRowAndTotal)
{
    if (test::TestServerAddress().isEmpty())
        GTEST_SKIP() << test::kNoServer;
    test::TestHome home;
    {
        Db file;
        home.openData(file);
        file.exec(u"insert into t_member(memberid, card, member, jf, dzqb, jpg) "
                  "values(7, 'M7', '会员', 12.5, 300.25, x'89504e470d0a')"_s);
        file.exec(
            u"insert into t_user_info(userid, userbh, name, age) values(2, '2', '收银', '')"_s);
        for (int i = 1; i <= 3; ++i)
            test::AddBill(file,
                          i,
                          u"零售出库"_s,
                          QDateTime(QDate(2026, 5, i), QTime(9, 0)),
                          1,
                          {{1, 2, 10.5}});
        file.exec(u"insert into t_member_gz(card, cznr, xfqb) values('M7', '会员充值', 100)"_s);
    }
    const QString server = test::NewServerDatabase(true);
    const QString address = test::TestServerDatabase(server);
    QList<std::pair<qint64, qint64>> seen;
    const QList<CopiedTable> copied =
        MigrateFileToServer(home.dataFile(), address, [&](qint64 done, qint64 all) {
            seen.append({done, all});
            return true;
        });
    // The progress starts at nothing and ends at every row of the file.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.first().first, 0);
    EXPECT_EQ(seen.last().first, seen.last().second);
    qint64 rowsCopied = 0;
    for (const CopiedTable &t : copied)
        rowsCopied += t.rows;
    EXPECT_EQ(seen.last().second, rowsCopied);
    const auto rowsOf = [&](const QString &table) {
        for (const CopiedTable &t : copied)
            if (t.table == table)
                return t.rows;
        return qint64(-1);
    };
    EXPECT_EQ(rowsOf(u"t_bill_header"_s), 3);
    EXPECT_EQ(rowsOf(u"t_user_qx"_s),
              42); // the shipped rights, the owner's audit and the appointment book

    {
        Db db;
        db.open(address);
        ASSERT_TRUE(db.isServer());
        EXPECT_DOUBLE_EQ(db.scalar(u"select dzqb from t_member where card='m7'"_s).toDouble(),
                         300.25);
        EXPECT_EQ(db.scalar(u"select jpg from t_member"_s).toByteArray(),
                  QByteArray::fromHex("89504e470d0a"));
        // The empty age typed into a number column arrives as no value.
        EXPECT_TRUE(db.scalar(u"select age from t_user_info where userid=2"_s).isNull());
        // Auto-numbered rows continue after the copied ones.
        const qint64 lastJournal = db.scalar(u"select max(id) from t_member_gz"_s).toLongLong();
        Query add(db, u"insert into t_member_gz(card, cznr) values('M7', 'x')"_s);
        add.exec();
        EXPECT_EQ(add.lastInsertId(), lastJournal + 1);
        db.exec(u"delete from t_member_gz where cznr='x'"_s);
        EXPECT_FALSE(NeedsUpgrade(db));
    }
    // A database that is not empty is never written over.
    EXPECT_THROW(MigrateFileToServer(home.dataFile(), address, {}), DbError);

    const QString back = home.file(u"back.db"_s);
    MigrateServerToFile(address, back, {});
    Db file;
    file.open(back);
    EXPECT_FALSE(file.isServer());
    EXPECT_EQ(file.scalar(u"select count(*) from t_bill_detail"_s).toInt(), 3);
    EXPECT_DOUBLE_EQ(file.scalar(u"select sum(amount) from t_bill_detail"_s).toDouble(), 63);
    EXPECT_EQ(file.scalar(u"select count(*) from t_user_qx"_s).toInt(), 42);
    EXPECT_EQ(file.scalar(u"select jpg from t_member"_s).toByteArray(),
              QByteArray::fromHex("89504e470d0a"));
    EXPECT_FALSE(NeedsUpgrade(file));
    file.close();
    test::DropServerDatabase(server);
}

} // namespace

namespace {

TEST(ServerAddress, PartsDefaultsAndRefusals)
{
    struct Case
    {
        const char16_t *address;
        const char16_t *host;
        int port;
        const char16_t *database;
        const char16_t *user;
        const char16_t *options;
    } cases[] = {
        {u"postgresql://db.shop:5433/salon?user=till1",
         u"db.shop",
         5433,
         u"salon",
         u"till1",
         u"sslmode=prefer;connect_timeout=10"},
        {u"postgres://till2@10.0.0.5/salon?sslmode=require&connect_timeout=5",
         u"10.0.0.5",
         -1,
         u"salon",
         u"till2",
         u"sslmode=require;connect_timeout=5"},
        {u"postgresql:///salon?host=/run/postgresql&user=a",
         u"/run/postgresql",
         -1,
         u"salon",
         u"a",
         u"sslmode=prefer;connect_timeout=10"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.address);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(IsServerAddress(u"  "_s + text));
        const ServerAddress a = ParseServerAddress(text);
        EXPECT_EQ(a.host, QString::fromUtf16(c.host));
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.database, QString::fromUtf16(c.database));
        EXPECT_EQ(a.user, QString::fromUtf16(c.user));
        EXPECT_EQ(a.options, QString::fromUtf16(c.options));
    }
    EXPECT_FALSE(IsServerAddress(u"/home/shop/data.db"_s));
    EXPECT_FALSE(IsServerAddress(u"postgresql.db"_s));
    // A password never travels in the address, and nothing may slip in beside the settings.
    for (const char16_t *bad : {u"postgresql://till:secret@db/salon",
                                u"postgresql://db/salon?password=secret",
                                u"postgresql://db/salon?sslmode=prefer%20password=x",
                                u"postgresql://db/salon?port=abc"}) {
        EXPECT_THROW(ParseServerAddress(QString::fromUtf16(bad)), DbError)
            << QString::fromUtf16(bad).toStdString();
    }
}

} // namespace

namespace {

// Backup and restore on the server engine: the dump brings back what was there when it was made,
// and a file that is no dump changes nothing.
TEST(ServerBackup, DumpAndRestoreRoundTrip)
{
    if (test::TestServerAddress().isEmpty())
        GTEST_SKIP() << test::kNoServer;
    test::TestHome home;
    const QString address = home.dataSource(Engine::Server);
    Db db;
    db.open(address);
    test::InsertMember(db, {.memberid = 1, .card = u"K1"_s, .member = u"会员"_s, .dzqb = 88});
    const QString dump = home.file(u"shop.dump"_s);
    BackupServerData(address, dump);
    ASSERT_TRUE(QFile::exists(dump));
    EXPECT_FALSE(QFile::exists(dump + u".part"_s));

    db.exec(u"update t_member set dzqb = 1"_s);
    test::InsertMember(db, {.memberid = 2, .card = u"K2"_s, .member = u"新"_s});
    db.close();
    RestoreServerData(address, dump);
    db.open(address);
    EXPECT_EQ(db.scalar(u"select count(*) from t_member"_s).toInt(), 1);
    EXPECT_DOUBLE_EQ(db.scalar(u"select dzqb from t_member where card='k1'"_s).toDouble(), 88);
    EXPECT_FALSE(NeedsUpgrade(db));
    db.close();

    const QString junk = home.file(u"junk.dump"_s);
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a dump");
    f.close();
    EXPECT_THROW(RestoreServerData(address, junk), UserError);
    db.open(address);
    EXPECT_EQ(db.scalar(u"select count(*) from t_member"_s).toInt(), 1);
}

} // namespace
