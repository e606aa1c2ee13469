// Several tills on one database: each keeps its own open slip, return slip and held slips.
#include <gtest/gtest.h>

#include <QFile>

#include "builders.h"
#include "core/admin/login.h"
#include "core/admin/password.h"
#include "core/admin/session.h"
#include "core/catalogue/slipline.h"
#include "core/data/config.h"
#include "core/data/db.h"
#include "core/data/schema.h"
#include "core/finance/cashbox.h"
#include "core/pos/heldslips.h"
#include "core/pos/posting.h"
#include "core/pos/promotion.h"
#include "core/pos/slip.h"
#include "core/text/numbers.h"
#include "engines.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Two connections on one database, as two tills in one shop: `db` is till "A", `other` till "B".
class TwoTills : public test::EngineTest
{
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        db.setTill(u"A"_s);
        other.setTill(u"B"_s);
        other.open(home.dataSource(GetParam()));
        for (const auto &[id, name, price] :
             {std::tuple{1, u"洗剪吹"_s, 100.0}, std::tuple{2, u"护理"_s, 40.0}}) {
            test::ItemRow item;
            item.goodsid = id;
            item.goods = name;
            item.price = price;
            test::AddItem(db, item);
        }
        session.userId = 1;
        session.userName = u"系统管理员"_s;
    }
    static SlipLine add(Db &till, SlipKind kind, qint64 goodsid, double quantity, double price)
    {
        return AddSlipLine(till, kind, {goodsid, quantity, price, {}, {}, true});
    }
    // The amounts of a till's sale slip as its grid shows them.
    static QList<double> shown(Db &till, SlipKind kind = SlipKind::Sale)
    {
        Query q(till, kind == SlipKind::Sale ? SaleSlipLines(till) : ReturnSlipLines(till));
        q.exec();
        QList<double> out;
        while (q.next())
            out << q.real(u"amount"_s);
        return out;
    }
    CheckoutInput cash(double tendered)
    {
        CheckoutInput in;
        in.tendered = tendered;
        return in;
    }

    Db other;
    Session session;
    test::FakeClock clock{QDateTime(QDate(2026, 5, 1), QTime(9, 30, 15))};
};
INSTANTIATE_TEST_SUITE_P(Engines, TwoTills, test::AllEngines(), test::EngineName);

// Lines, sums, the grid, the line editor, gifts, deletion, the promotion and voiding each touch
// only the till's own slip, even when given the id of a line of the other till.
TEST_P(TwoTills, EachTillWorksOnItsOwnSlips)
{
    const SlipLine a1 = add(db, SlipKind::Sale, 1, 2, 100);
    const SlipLine a2 = add(db, SlipKind::Sale, 2, 1, 40);
    const SlipLine b1 = add(other, SlipKind::Sale, 2, 3, 40);
    add(db, SlipKind::Return, 1, 1, 100);
    add(other, SlipKind::Return, 2, 2, 40);
    add(other, SlipKind::Return, 2, 1, 40);

    EXPECT_EQ(shown(db), (QList<double>{200, 40}));
    EXPECT_EQ(shown(other), (QList<double>{120}));
    EXPECT_EQ(shown(db, SlipKind::Return), (QList<double>{100}));
    EXPECT_EQ(shown(other, SlipKind::Return), (QList<double>{80, 40}));
    EXPECT_DOUBLE_EQ(SlipSums(db, SlipKind::Sale).amount, 240);
    EXPECT_EQ(SlipSums(other, SlipKind::Sale).lines, 1);
    EXPECT_EQ(SlipSums(other, SlipKind::Return).lines, 2);

    // Another till's line is not there for this till.
    EXPECT_FALSE(LoadSlipLine(db, SlipKind::Sale, b1.id));
    EXPECT_FALSE(LoadSlipLineView(db, SlipKind::Sale, b1.id));
    EXPECT_FALSE(DeleteSlipLine(db, session, clock, SlipKind::Sale, b1.id));
    EXPECT_FALSE(MakeGift(db, session, clock, b1.id));
    SlipLineEdit edit;
    edit.goods = u"改"_s;
    edit.price = 1;
    edit.total = 1;
    EXPECT_THROW(SaveSlipLine(db, session, clock, SlipKind::Sale, b1.id, edit), DbError);
    ASSERT_TRUE(LoadSlipLine(other, SlipKind::Sale, b1.id));
    EXPECT_DOUBLE_EQ(LoadSlipLine(other, SlipKind::Sale, b1.id)->amount, 120);

    // Its own lines are.
    EXPECT_TRUE(MakeGift(db, session, clock, a2.id));
    SaveSlipLine(db, session, clock, SlipKind::Sale, a1.id, edit);
    EXPECT_EQ(shown(db), (QList<double>{1, 0}));

    // The promotion reduces this till's lines only.
    add(db, SlipKind::Sale, 2, 5, 40);
    EXPECT_EQ(ApplyPromotion(db, {u"100"_s, u"10"_s}), 1);
    EXPECT_EQ(shown(db), (QList<double>{1, 0, 180}));
    EXPECT_EQ(shown(other), (QList<double>{120}));

    VoidSlip(db, session, clock, SlipKind::Sale);
    VoidSlip(other, session, clock, SlipKind::Return);
    EXPECT_EQ(SlipSums(db, SlipKind::Sale).lines, 0);
    EXPECT_EQ(shown(other), (QList<double>{120}));
    EXPECT_EQ(shown(db, SlipKind::Return), (QList<double>{100}));
    EXPECT_EQ(SlipSums(other, SlipKind::Return).lines, 0);
}

// Two tills hold a slip in the same second: each lists, counts and retrieves only its own, and
// a retrieve brings back its own lines only.
TEST_P(TwoTills, HeldSlipsStayWithTheTillThatHeldThem)
{
    const QDateTime now(QDate(2026, 5, 1), QTime(10, 0, 0));
    add(db, SlipKind::Sale, 1, 1, 100);
    add(db, SlipKind::Sale, 2, 1, 40);
    add(other, SlipKind::Sale, 2, 2, 40);
    ASSERT_TRUE(HoldSlip(db, session, clock, now, u"A1"_s));
    // The other till's open slip is not held with it.
    EXPECT_EQ(shown(other), (QList<double>{80}));
    ASSERT_TRUE(HoldSlip(other, session, clock, now, u"B1"_s));
    EXPECT_EQ(HeldLineCount(db), 2);
    EXPECT_EQ(HeldLineCount(other), 1);

    Query list(other, HeldSlipList::All(other));
    list.exec();
    int entries = 0;
    while (list.next()) {
        ++entries;
        EXPECT_EQ(list.text(u"card"_s), u"B1"_s);
    }
    EXPECT_EQ(entries, 1);
    Query lines(db, HeldSlipList::Lines(db, now));
    lines.exec();
    int heldLines = 0;
    while (lines.next())
        ++heldLines;
    EXPECT_EQ(heldLines, 2);

    const RetrievedSlip back = RetrieveSlip(other, session, clock, now, {});
    EXPECT_EQ(back.card, u"B1"_s);
    EXPECT_EQ(back.lines, 1);
    EXPECT_EQ(shown(other), (QList<double>{80}));
    EXPECT_EQ(SlipSums(db, SlipKind::Sale).lines, 0);
    EXPECT_EQ(HeldLineCount(db), 2);
    EXPECT_EQ(HeldLineCount(other), 0);

    // The same moment again: the other till has nothing held there any more.
    EXPECT_EQ(RetrieveSlip(other, session, clock, now, {}).lines, 0);
    EXPECT_EQ(RetrieveSlip(db, session, clock, now, {}).lines, 2);
    EXPECT_EQ(shown(db), (QList<double>{100, 40}));
}

// Posting a till's sale or return takes its own lines and leaves the other till's slip whole;
// the other till then posts its own slip under the next number.
TEST_P(TwoTills, PostingOneTillLeavesTheOtherTillsLines)
{
    add(db, SlipKind::Sale, 1, 1, 100);
    add(other, SlipKind::Sale, 2, 2, 40);
    add(other, SlipKind::Sale, 1, 1, 100);
    add(db, SlipKind::Return, 2, 1, 40);
    add(other, SlipKind::Return, 1, 1, 100);

    const PostingResult sale = PostCheckout(db, session, clock, cash(100));
    EXPECT_EQ(sale.bseqid, 1);
    EXPECT_DOUBLE_EQ(sale.total, 100);
    EXPECT_EQ(count(u"t_bill_detail where bseqid = 1"_s), 1);
    EXPECT_EQ(shown(other), (QList<double>{80, 100}));
    EXPECT_EQ(SlipSums(db, SlipKind::Sale).lines, 0);

    const PostingResult ret = PostRetailReturn(db, session, clock, {});
    EXPECT_EQ(ret.bseqid, 2);
    EXPECT_DOUBLE_EQ(real(u"select amount from t_bill_header where bseqid = 2"_s), -40);
    EXPECT_EQ(SlipSums(other, SlipKind::Return).lines, 1);

    // This till's slips are empty now: a second press posts nothing.
    EXPECT_THROW(PostCheckout(db, session, clock, cash(100)), EmptySlip);
    EXPECT_THROW(PostRetailReturn(db, session, clock, {}), EmptySlip);

    const PostingResult otherSale = PostCheckout(other, session, clock, cash(200));
    EXPECT_EQ(otherSale.bseqid, 3);
    EXPECT_DOUBLE_EQ(otherSale.total, 180);
    EXPECT_EQ(count(u"t_bill_detail where bseqid = 3"_s), 2);
    EXPECT_EQ(PostRetailReturn(other, session, clock, {}).bseqid, 4);
    EXPECT_EQ(count(u"t_sale"_s) + count(u"t_sale_ls_th"_s), 0);
}

// The cash-box handover settles the shop's one drawer on a data file. On a server every till has
// its own drawer: a handover counts and closes the bills its till posted (and those posted before
// bills carried a till), carries its own balance, and names its till; the other till's takings
// stay open for that till's handover.
TEST_P(TwoTills, CashBoxHandoverIsPerTillOnAServer)
{
    const bool server = db.isServer();
    db.exec(u"update t_jbsz set QIANXIANGYUE = 5, JZBSEQID = 0"_s);
    // A bill from before bills carried their till: 10 in cash.
    db.exec(u"insert into t_bill_header(bseqid, ywlx, xjje, ssje, kdsl, qxjb, fsrq) "
            "values(1, '零售出库', 10, 10, 1, 0, '2026-05-01 08:00:00')"_s);
    add(db, SlipKind::Sale, 1, 1, 100);
    EXPECT_EQ(PostCheckout(db, session, clock, cash(100)).bseqid, 2);
    add(other, SlipKind::Sale, 2, 1, 40);
    EXPECT_EQ(PostCheckout(other, session, clock, cash(40)).bseqid, 3);
    add(db, SlipKind::Sale, 2, 1, 30);
    EXPECT_EQ(PostCheckout(db, session, clock, cash(30)).bseqid, 4);
    EXPECT_EQ(count(u"t_bill_header where till = 'A'"_s), 2);
    EXPECT_EQ(count(u"t_bill_header where till = 'B'"_s), 1);

    // Till B hands over first: it takes the drawer balance from before the tills (5).
    const CashBoxState b = ReadCashBox(other);
    EXPECT_DOUBLE_EQ(b.takings, server ? 50 : 180);
    EXPECT_EQ(b.lastBill, server ? 3 : 4);
    EXPECT_DOUBLE_EQ(b.previous, 5);
    HandoverInput out{b, PlainNumber(b.boxAmount() - 5), {}, {}, false};
    const HandoverResult handedB = SettleCashBox(other, session, clock, out);
    EXPECT_DOUBLE_EQ(handedB.balance, 5);
    EXPECT_EQ(count(u"t_qxjb where till = 'B'"_s), 1);
    // Till A's two bills are still open on the server; the file's one drawer closed them all.
    EXPECT_EQ(count(u"t_bill_header where qxjb = FALSE"_s), server ? 2 : 0);

    clock.advance(60);
    const CashBoxState a = ReadCashBox(db);
    EXPECT_DOUBLE_EQ(a.takings, server ? 130 : 0);
    EXPECT_EQ(a.lastBill, 4);
    // On the server A's drawer starts empty (B took the old balance); the file's drawer carries
    // what B left.
    EXPECT_DOUBLE_EQ(a.previous, server ? 0 : 5);
    const HandoverResult handedA =
        SettleCashBox(db, session, clock, {a, u"100"_s, u"20"_s, {}, false});
    EXPECT_DOUBLE_EQ(handedA.balance, server ? 50 : -75);
    EXPECT_EQ(count(u"t_bill_header where qxjb = FALSE"_s), 0);
    EXPECT_EQ(count(u"t_qxjb where till = 'A'"_s), 1);

    // Each till carries its own balance on; the file carries the last one.
    clock.advance(60);
    EXPECT_DOUBLE_EQ(ReadCashBox(db).previous, server ? 50 : -75);
    EXPECT_DOUBLE_EQ(ReadCashBox(other).previous, server ? 5 : -75);
}

// A database from before tills had an identity: the upgrade gives the lines it finds no till,
// and the first till to log in takes them over, so a shop's one till finds its slip, its return
// slip and its held slips as they were. A till that logs in afterwards finds none of them.
TEST_P(TwoTills, LinesFromBeforeTillsGoToTheFirstTillToLogIn)
{
    for (const char16_t *table : {u"t_sale", u"t_sale_ls_th", u"t_sale_gdqd"}) {
        if (QString::fromUtf16(table) == u"t_sale_gdqd"_s)
            db.exec(u"drop index ix_sale_gdqd_till_fsrq"_s);
        db.exec(u"alter table "_s + QString::fromUtf16(table) + u" drop column till"_s);
    }
    db.setSchemaRevision(4);
    db.exec(u"insert into t_sale(goodsid, goods, price, total, amount) values(1, 'x', 5, 1, 5)"_s);
    db.exec(u"insert into t_sale_ls_th(goodsid, goods, price, total, amount) "
            "values(1, 'x', 5, 1, 5)"_s);
    db.exec(u"insert into t_sale_gdqd(fsrq, goodsid, goods, price, total, amount, card) "
            "values('2026-04-30 18:00:00', 1, 'x', 5, 2, 10, '')"_s);
    const QString source = home.dataSource(GetParam());
    other.close();
    db.close();

    Db till;
    LoginOutcome in = LogIn(till, clock, {source, u"1"_s, kDefaultUserPassword, u"T1"_s});
    ASSERT_EQ(in.kind, LoginOutcome::Kind::Admitted);
    EXPECT_EQ(till.till(), u"T1"_s);
    EXPECT_EQ(FileRevision(till), SchemaRevision());
    EXPECT_EQ(SlipSums(till, SlipKind::Sale).lines, 1);
    EXPECT_EQ(SlipSums(till, SlipKind::Return).lines, 1);
    EXPECT_EQ(HeldLineCount(till), 1);

    Db second;
    in = LogIn(second, clock, {source, u"1"_s, kDefaultUserPassword, u"T2"_s});
    ASSERT_EQ(in.kind, LoginOutcome::Kind::Admitted);
    EXPECT_EQ(SlipSums(second, SlipKind::Sale).lines, 0);
    EXPECT_EQ(HeldLineCount(second), 0);
    EXPECT_EQ(SlipSums(till, SlipKind::Sale).lines, 1);
}

// A database from before bills carried their till: the upgrade gives its bills and handovers no
// till, and the first handover of a till counts the open ones.
TEST_P(TwoTills, BillsFromBeforeTillsAreCountedByTheFirstHandover)
{
    db.exec(u"alter table t_bill_header drop column till"_s);
    db.exec(u"alter table t_qxjb drop column till"_s);
    db.setSchemaRevision(5);
    db.exec(u"insert into t_bill_header(bseqid, ywlx, xjje, kdsl, qxjb, fsrq) "
            "values(7, '零售出库', 12.5, 1, 0, '2026-04-30 18:00:00')"_s);
    const QString source = home.dataSource(GetParam());
    other.close();
    db.close();

    Db till;
    const LoginOutcome in = LogIn(till, clock, {source, u"1"_s, kDefaultUserPassword, u"T1"_s});
    ASSERT_EQ(in.kind, LoginOutcome::Kind::Admitted);
    EXPECT_EQ(FileRevision(till), SchemaRevision());
    EXPECT_TRUE(till.hasField(u"t_bill_header"_s, u"till"_s));
    EXPECT_TRUE(till.hasField(u"t_qxjb"_s, u"till"_s));
    const CashBoxState state = ReadCashBox(till);
    EXPECT_DOUBLE_EQ(state.takings, 12.5);
    EXPECT_EQ(state.lastBill, 7);
}

// The till's identity is made once and kept: the same at every ask, different on another
// computer's config.ini, and what config.ini names once it names one.
TEST(TillIdentity, MadeOnceKeptAndDifferentPerComputer)
{
    test::TestHome home;
    Config first(home.file(u"config.ini"_s));
    const QString id = first.tillId();
    EXPECT_EQ(id.size(), 36) << id.toStdString();
    EXPECT_EQ(Config(home.file(u"config.ini"_s)).tillId(), id);
    EXPECT_NE(Config(home.file(u"second.ini"_s)).tillId(), id);

    first.ini().writeString(u"TILL"_s, u"ID"_s, u" 前台2 "_s);
    EXPECT_EQ(first.tillId(), u"前台2"_s);

    // Where config.ini cannot be written the id still stays the same from one ask to the next.
    Config unwritable(home.file(u"missing/folder/config.ini"_s));
    const QString fallback = unwritable.tillId();
    EXPECT_FALSE(fallback.isEmpty());
    EXPECT_EQ(unwritable.tillId(), fallback);
    EXPECT_FALSE(QFile::exists(home.file(u"missing/folder/config.ini"_s)));
}

} // namespace
