// The money journal: every money-changing function writes its entry in its own transaction, and
// the verification finds what was changed behind the program's back, on both engines.
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include <QProcess>

#include "builders.h"
#include "core/admin/autobackup.h"
#include "core/admin/initialise.h"
#include "core/admin/session.h"
#include "core/admin/users.h"
#include "core/audit/audit.h"
#include "core/audit/journal.h"
#include "core/audit/journalwatch.h"
#include "core/data/db.h"
#include "core/finance/accounts.h"
#include "core/finance/cashbox.h"
#include "core/finance/movements.h"
#include "core/members/gifts.h"
#include "core/members/recharge.h"
#include "core/pos/draweropen.h"
#include "core/pos/heldslips.h"
#include "core/pos/posting.h"
#include "core/pos/reprint.h"
#include "core/pos/slip.h"
#include "engines.h"
#include "fakedevices.h"
#include "memberrows.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Fixture run once per database engine. SetUp seeds one item, its stock and two members, but
// writes no journal entry, so every test starts with an empty journal; the failure test relies on
// this when it expects seq() to stay 0.
class Journal : public test::EngineTest
{
protected:
    void SetUp() override
    {
        // The base SetUp can mark the test skipped for an engine, and then nothing here may touch
        // the database.
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        // The till name is stored with each entry. The two-tills test opens its own connections
        // named "A" and "B" and counts the distinct tills in t_journal.
        db.setTill(u"A"_s);
        // Postings and audit rows are attributed to this session's user. The audit test expects
        // this user's name on its first row.
        session.userId = 1;
        session.userName = u"系统管理员"_s;
        test::ItemRow item;
        item.goodsid = 1;
        item.goods = u"洗剪吹"_s;
        item.price = 20;
        test::AddItem(db, item);
        db.exec(u"update t_goods_info set dpjfqy=1 where goodsid=1"_s);
        // Both rows hold 99 units with an amount of 297, which is 99 × 3 at the price of 3.
        db.exec(
            u"insert into t_store(store, goodsid, total, amount, price) values('', 1, 99, 297, 3)"_s);
        db.exec(u"insert into t_stock(goodsid, total, amount, price) values(1, 99, 297, 3)"_s);
        // Member A1 carries balances that the steps draw on: the morning's wallet payment of 15
        // comes out of the dzqb of 50, which the tamper case treats as the wallet, and later steps
        // adjust jf and kycs.
        test::InsertMember(db,
                           {.memberid = 1,
                            .card = u"A1"_s,
                            .member = u"会员"_s,
                            .jf = 500,
                            .dzqb = 50,
                            .kycs = 5,
                            .xfcs = 0});
        // Member B2 starts at zero and is the other card in the Transfer step, which writes one
        // Transfer entry for each of the two cards.
        test::InsertMember(db,
                           {.memberid = 2,
                            .card = u"B2"_s,
                            .member = u"会员乙"_s,
                            .jf = 0,
                            .dzqb = 0,
                            .kycs = 0,
                            .xfcs = 0});
        db.exec(u"update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1"_s);
    }
    // Puts goods 1 on the working slip of the given kind, Sale unless told otherwise. The returned
    // line carries the id that later deletes, edits or gifts need.
    SlipLine ringUp(double quantity, double price, SlipKind kind = SlipKind::Sale)
    {
        return AddSlipLine(db, kind, {1, quantity, price, {}, {}, true});
    }
    // Number of the newest journal entry, read from the current head; 0 while the journal is
    // empty.
    qint64 seq()
    {
        return CurrentJournalHead(db).seq;
    }
    // Kind text of entry n, or an empty string when no row has that seq. A missing entry then
    // shows up as an empty element in the compared lists instead of stopping the test here.
    QString kindAt(qint64 n)
    {
        Query q(db, u"select kind from t_journal where seq = :s"_s);
        q.bind(u"s"_s, n);
        return q.first() ? q.text(u"kind"_s) : QString();
    }
    // A shop's morning: a member sale paid partly from the wallet, a discounted cash sale with a
    // round-off, a line deleted, a recharge and a return.
    void scriptedMorning()
    {
        // Two at 20 make 40. The wallet pays 15 and 30 is tendered against the 25 that is left. A
        // card sale writes a single Sale entry.
        ringUp(2, 20);
        CheckoutInput memberSale;
        memberSale.slip.card = u"A1"_s;
        memberSale.wallet = 15;
        memberSale.tendered = 30;
        PostCheckout(db, session, clock, memberSale);

        // One line is kept and the line of three is deleted, so the cash sale is of 20 only. The
        // deletion writes its own LineDeleted entry.
        ringUp(1, 20);
        const SlipLine gone = ringUp(3, 20);
        ASSERT_TRUE(DeleteSlipLine(db, session, clock, SlipKind::Sale, gone.id));
        CheckoutInput cash;
        // As the audit test's figures show, a discount of 90 keeps 90%, so 20 becomes 18 and the
        // round-off takes 1 more. This posting writes Sale, BillDiscount and RoundOff entries.
        cash.discount = 90;
        cash.roundOff = 1;
        cash.tendered = 20;
        PostCheckout(db, session, clock, cash);

        // Recharges A1 by 100; done must be set for the posting to count as made.
        ASSERT_TRUE(
            PostBalanceOperation(
                db, session, clock, test::Balance(BalanceOperation::Recharge, u"A1"_s, u"100"_s))
                .done);
        // The return carries a non-empty reason. The tamper case that blanks reasons needs at
        // least one to change something.
        ringUp(1, 20, SlipKind::Return);
        SlipOptions back;
        back.card = u"A1"_s;
        back.reason = u"顾客不满意"_s;
        PostRetailReturn(db, session, clock, back);
    }
    // bseqid of the nth bill in bseqid order (0 for the first), or 0 when there are fewer bills
    // than that.
    qint64 bill(int nth)
    {
        Query q(db, u"select bseqid from t_bill_header order by bseqid"_s);
        q.exec();
        for (int i = 0; q.next(); ++i)
            if (i == nth)
                return q.integer(u"bseqid"_s);
        return 0;
    }
    // True when any finding has the kind. Other findings the same change may also raise are
    // ignored.
    bool found(const JournalReport &report, JournalFinding::Kind kind)
    {
        for (const JournalFinding &f : report.findings)
            if (f.kind == kind)
                return true;
        return false;
    }

    // One session and one clock are shared by every posting in a test. The audit test's one-day
    // Period is built around the same day as this clock.
    Session session;
    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15))};
};
// Each TEST_P below runs once for each engine that AllEngines lists, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, Journal, test::AllEngines(), test::EngineName);

// Each case changes the data as someone with a database tool would, and the verification names
// what it found. The change is undone with its transaction before the next case.
TEST_P(Journal, TamperingIsFoundAndNamed)
{
    // Entries written: Sale, LineDeleted, Sale, BillDiscount, RoundOff, Recharge and Return. That
    // is 1 + 1 + 3 + 1 + 1 = 7, which the next assertion pins.
    scriptedMorning();
    const JournalHead head = CurrentJournalHead(db);
    ASSERT_EQ(head.seq, 7);
    // Passing the recorded head lets the verification notice entries removed from the end, which
    // the chain alone cannot show.
    const JournalReport before = VerifyJournal(db, {head});
    ASSERT_TRUE(before.clean()) << before.summary().toStdString();
    // A full check counts every entry from the first, so it equals the head's seq.
    EXPECT_EQ(before.entries, head.seq);
    EXPECT_EQ(before.head, head);

    // The first and second bills are captured before any case runs. Cases that delete bill rows
    // can then still name them by number.
    const QString sale = QString::number(bill(0));
    const QString second = QString::number(bill(1));
    using K = JournalFinding::Kind;
    struct Case
    {
        const char *name;
        QStringList sql;
        K expected;
    };
    // Examples: cutting entries above seq 5 leaves 5 while the expected head says 7, giving
    // HeadMissing. The swap parks seq 2 at -1 so that no two rows hold the same seq at any step.
    // Bill 999 is inserted with no entry of its own, giving BillUnrecorded.
    const QList<Case> cases = {
        {"an amount changed in a bill header",
         {u"update t_bill_header set amount = amount - 10 where bseqid = "_s + sale},
         K::BillChanged},
        {"a change given changed in a bill header",
         {u"update t_bill_header set zlje = 0 where bseqid = "_s + sale},
         K::BillChanged},
        {"a bill line deleted",
         {u"delete from t_bill_detail where bseqid = "_s + second},
         K::BillChanged},
        {"a whole bill deleted",
         {u"delete from t_bill_detail where bseqid = "_s + sale,
          u"delete from t_bill_header where bseqid = "_s + sale},
         K::BillMissing},
        {"a journal row deleted", {u"delete from t_journal where seq = 3"_s}, K::Gap},
        {"a bill added without the till",
         {u"insert into t_bill_header(bseqid, ywlx, amount) values(999, '零售出库', 5)"_s},
         K::BillUnrecorded},
        {"a journal row edited", {u"update t_journal set amount = 1 where seq = 2"_s}, K::Altered},
        {"a journal row's reason edited",
         {u"update t_journal set reason = '' where reason <> ''"_s},
         K::Altered},
        {"two journal rows swapped",
         {u"update t_journal set seq = -1 where seq = 2"_s,
          u"update t_journal set seq = 2 where seq = 3"_s,
          u"update t_journal set seq = 3 where seq = -1"_s},
         K::Altered},
        {"the newest entries cut off",
         {u"delete from t_journal where seq > "_s + QString::number(head.seq - 2)},
         K::HeadMissing},
        {"a member's wallet changed",
         {u"update t_member set dzqb = dzqb + 100 where card = 'A1'"_s},
         K::MemberChanged},
        {"a member's use counts changed",
         {u"update t_member set kycs = 99 where card = 'A1'"_s},
         K::MemberChanged},
    };
    // Cases share one starting state and are not independent. The uncommitted Transaction ends
    // with each loop body, so a case never sees an earlier case's change.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Transaction tx(db);
        for (const QString &sql : c.sql)
            db.exec(sql);
        // The verification runs inside the open transaction, so it reads the tampered rows on the
        // same connection.
        const JournalReport report = VerifyJournal(db, {head});
        // Each finding must also carry a readable text, since the kind alone would not name what
        // changed.
        EXPECT_TRUE(found(report, c.expected)) << report.summary().toStdString();
        for (const JournalFinding &f : report.findings)
            EXPECT_FALSE(f.text.isEmpty());
    }
    // A clean report after all twelve cases shows that every rollback restored the seven entries
    // and the bills exactly.
    EXPECT_TRUE(VerifyJournal(db, {head}).clean());
}

// Rewriting an entry together with its own hash still breaks the link to the next entry.
TEST_P(Journal, AnEntryRewrittenWithItsHashBreaksTheNextLink)
{
    scriptedMorning();
    // Only the columns that go into the forged entry are read back; the others are overwritten
    // below.
    Query q(db,
            u"select seq, czrq, till, userid, username, kind, object, bseqid, jsbseqid, card, "
            "lines, amount, receivable, cash, bank, wallet, changegiven, points, uses, "
            "balances, jfafter, dzqbafter, kycsafter, reason, detail, prevhash, hash "
            "from t_journal where seq = 2"_s);
    ASSERT_TRUE(q.first());
    // The stored entry keeps the original seq, time, till, user, kind and previous hash, and sets
    // a total of 0.01. Every other field stays at its default, matching the zeros and empty
    // strings the update writes.
    StoredJournalEntry s;
    s.seq = 2;
    s.time = q.text(u"czrq"_s);
    s.till = q.text(u"till"_s);
    s.userId = q.integer(u"userid"_s);
    s.userName = q.text(u"username"_s);
    s.entry.kind = q.text(u"kind"_s);
    s.prevHash = q.text(u"prevhash"_s);
    s.entry.total = 0.01;
    // The forged hash is computed over the rewritten content and the original prevhash. Entry 2
    // therefore agrees with its own hash, but entry 3 still links to the hash it replaced.
    const QString forged = JournalHash(JournalBytes(s), s.prevHash);
    // The read query is finished before the write transaction starts.
    q.finish();
    // Uncommitted, so the forgery is rolled back when the test ends.
    Transaction tx(db);
    Query(db,
          u"update t_journal set amount = 0.01, object = '', bseqid = 0, card = '', lines = 0, "
          "receivable = 0, cash = 0, bank = 0, wallet = 0, changegiven = 0, points = 0, "
          "uses = 0, balances = 0, jfafter = 0, dzqbafter = 0, kycsafter = 0, reason = '', "
          "detail = '', hash = :h where seq = 2"_s)
        .bind(u"h"_s, forged)
        .exec();
    // No expected head is given here; only the chain itself is checked.
    const JournalReport report = VerifyJournal(db);
    EXPECT_TRUE(found(report, JournalFinding::Kind::BrokenLink)) << report.summary().toStdString();
    // Not Altered: the rewritten row is consistent with itself, so only the link to the next entry
    // can give it away.
    EXPECT_FALSE(found(report, JournalFinding::Kind::Altered));
}

// Every function that changes money, a bill, a member's balances, the working slip or opens the
// drawer commits its entry with its change. A function added to this list that commits without
// an entry fails here.
TEST_P(Journal, EveryMoneyChangingFunctionWritesItsEntry)
{
    // Counts drawer kicks. Two are expected at the end: the checkout with a drawer and the drawer
    // opened without a sale.
    test::RecordingDrawer drawer;
    // This account and the gift stock row are set up before the loop. Their entries fall before
    // the first step's starting seq and are not compared.
    Accounts::Add(db, session, clock, {u"工行"_s, u"0"_s, {}});
    db.exec(u"insert into t_zp_detail(zpmc, xfjf, cb, ydsl, cbje) values('毛巾', 10, 2, 0, 0)"_s);
    // The held slip is identified by this time, so HoldSlip and RetrieveSlip must use the same
    // value.
    const QDateTime heldAt(QDate(2026, 12, 14), QTime(10, 0, 0));
    // These variables carry results from one step to later steps (line, account, user). The steps
    // must run in the listed order.
    SlipLine line;
    qint64 account = 0;
    qint64 user = 0;

    struct Step
    {
        const char *name;
        std::function<void()> run;
        QStringList kinds; // the entries it writes, in order
    };
    const QList<Step> steps = {
        {"PostCheckout",
         [&] {
             ringUp(2, 20);
             CheckoutInput in;
             in.slip.card = u"A1"_s;
             in.tendered = 40;
             PostCheckout(db, session, clock, in);
         },
         {JournalKind::Sale}},
        {"PostCheckout with discount, round-off and drawer",
         [&] {
             ringUp(1, 20);
             CheckoutInput in;
             in.discount = 50;
             in.roundOff = 0.5;
             in.tendered = 10;
             // A drawer on the slip adds the DrawerWithPosting entry after the sale's own entries.
             in.slip.drawer = &drawer;
             PostCheckout(db, session, clock, in);
         },
         {JournalKind::Sale,
          JournalKind::BillDiscount,
          JournalKind::RoundOff,
          JournalKind::DrawerWithPosting}},
        {"PostPointsSettlement",
         [&] {
             ringUp(1, 20);
             SettlementInput in;
             in.slip.card = u"A1"_s;
             PostPointsSettlement(db, session, clock, in);
         },
         {JournalKind::PointsSettlement}},
        {"PostUseCountSettlement",
         [&] {
             ringUp(1, 20);
             SettlementInput in;
             in.slip.card = u"A1"_s;
             PostUseCountSettlement(db, session, clock, in);
         },
         {JournalKind::UseSettlement}},
        {"PostRetailReturn",
         [&] {
             ringUp(1, 20, SlipKind::Return);
             PostRetailReturn(db, session, clock, {});
         },
         {JournalKind::Return}},
        {"PostBalanceOperation Recharge",
         [&] {
             PostBalanceOperation(
                 db, session, clock, test::Balance(BalanceOperation::Recharge, u"A1"_s, u"10"_s));
         },
         {JournalKind::Recharge}},
        {"PostBalanceOperation PointsAdjust",
         [&] {
             PostBalanceOperation(db,
                                  session,
                                  clock,
                                  test::Balance(BalanceOperation::PointsAdjust, u"A1"_s, u"-5"_s));
         },
         {JournalKind::PointsChange}},
        {"PostBalanceOperation CashReward",
         [&] {
             PostBalanceOperation(
                 db, session, clock, test::Balance(BalanceOperation::CashReward, u"A1"_s, u"3"_s));
         },
         {JournalKind::Reward}},
        {"PostBalanceOperation Conversion",
         [&] {
             PostBalanceOperation(
                 db,
                 session,
                 clock,
                 test::Balance(BalanceOperation::Conversion, u"A1"_s, u"10"_s, u"1"_s));
         },
         {JournalKind::Conversion}},
        {"PostBalanceOperation UseRecharge",
         [&] {
             PostBalanceOperation(
                 db, session, clock, test::Balance(BalanceOperation::UseRecharge, u"A1"_s, u"2"_s));
         },
         {JournalKind::UseRecharge}},
        {"PostBalanceOperation Transfer",
         [&] {
             PostBalanceOperation(
                 db,
                 session,
                 clock,
                 test::Balance(BalanceOperation::Transfer, u"B2"_s, {}, {}, u"A1"_s));
         },
         {JournalKind::Transfer, JournalKind::Transfer}},
        {"RedeemGift",
         [&] {
             // Redeems the 毛巾 row inserted before the loop for card A1.
             RedeemGift(db, session, clock, {u"A1"_s, u"毛巾"_s, u"10"_s, u"1"_s});
         },
         {JournalKind::GiftRedemption}},
        {"PostMovement",
         [&] {
             MovementInput in;
             in.kind = MovementKind::Deposit;
             in.handler = u"系统管理员"_s;
             in.account = u"工行"_s;
             in.amount = u"100"_s;
             PostMovement(db, session, clock, in);
         },
         {JournalKind::Movement}},
        {"SettleCashBox",
         [&] {
             HandoverInput in;
             in.state = ReadCashBox(db);
             in.takenOut = u"10"_s;
             in.bookIncome = true;
             // The handover reports the head after its own entry, which must be the current head
             // once it has committed.
             const HandoverResult r = SettleCashBox(db, session, clock, in);
             EXPECT_EQ(r.head, CurrentJournalHead(db));
         },
         {JournalKind::Handover}},
        {"SaveSlipLine",
         [&] {
             // The edited line is kept for MakeGift and DeleteSlipLine, which act on the same id.
             line = ringUp(2, 20);
             SlipLineEdit edit;
             edit.goods = line.goods;
             edit.price = 15;
             edit.total = 2;
             SaveSlipLine(db, session, clock, SlipKind::Sale, line.id, edit);
         },
         {JournalKind::LineChanged}},
        {"MakeGift",
         [&] {
             MakeGift(db, session, clock, line.id);
         },
         {JournalKind::Gift}},
        {"DeleteSlipLine",
         [&] {
             DeleteSlipLine(db, session, clock, SlipKind::Sale, line.id);
         },
         {JournalKind::LineDeleted}},
        {"HoldSlip",
         [&] {
             ringUp(1, 20);
             // Holding needs a slip with a line, so one is rung up first.
             HoldSlip(db, session, clock, heldAt, u"A1"_s);
         },
         {JournalKind::SlipHeld}},
        {"RetrieveSlip",
         [&] {
             RetrieveSlip(db, session, clock, heldAt, {});
         },
         {JournalKind::SlipRetrieved}},
        {"VoidSlip",
         [&] {
             VoidSlip(db, session, clock, SlipKind::Sale);
         },
         {JournalKind::SlipVoided}},
        {"JournalReprint",
         [&] {
             // Reprints bill 1, which the first step posted.
             JournalReprint(db, session, clock, 1);
         },
         {JournalKind::Reprint}},
        {"OpenDrawerWithoutSale",
         [&] {
             OpenDrawerWithoutSale(db, session, clock, drawer, u"换零钱"_s);
         },
         {JournalKind::Drawer}},
        {"Accounts::Add",
         [&] {
             // The new account's id is kept for the Update and Delete steps that follow.
             account = Accounts::Add(db, session, clock, {u"农行"_s, u"30"_s, {}});
         },
         {JournalKind::AccountChanged}},
        {"Accounts::Update",
         [&] {
             Accounts::Update(db, session, clock, account, {u"农业银行"_s, u"50"_s, {}});
         },
         {JournalKind::AccountChanged}},
        {"Accounts::Delete",
         [&] {
             Accounts::Delete(db, session, clock, account);
         },
         {JournalKind::AccountChanged}},
        {"AddUser",
         [&] {
             UserInput u;
             u.name = u"小赵"_s;
             u.department = u"全部"_s;
             u.number = u"9"_s;
             // The new user's id is kept for the update, rights, password and delete steps.
             user = AddUser(db, session, clock, u);
         },
         {JournalKind::UserChanged}},
        {"UpdateUser",
         [&] {
             UserInput u;
             u.name = u"小赵"_s;
             u.department = u"全部"_s;
             u.number = u"10"_s;
             UpdateUser(db, session, clock, user, u);
         },
         {JournalKind::UserChanged}},
        {"SaveRights",
         [&] {
             SaveRights(db, session, clock, user, {u"会员跟踪"_s});
         },
         {JournalKind::RightsChanged}},
        {"ChangePassword",
         [&] {
             ChangePassword(db, session, clock, user, u"888"_s, u"x1"_s, u"x1"_s);
         },
         {JournalKind::UserChanged}},
        {"DeleteUser",
         [&] {
             DeleteUser(db, session, clock, user);
         },
         {JournalKind::UserChanged}},
        {"JournalRestore",
         [&] {
             // Restore works from the data source of the current engine and records the head it
             // was given.
             JournalRestore(home.dataSource(GetParam()),
                            db.till(),
                            session,
                            clock,
                            u"2026-12-14 09-00-00.db"_s,
                            CurrentJournalHead(db));
         },
         {JournalKind::Restore}},
        // Last: it empties the bills the entries above name, and the journal goes on.
        {"InitialiseSystemData",
         [&] {
             InitialiseSystemData(db, {session.userId, clock.now(), session.userName});
         },
         {JournalKind::Initialise}},
    };
    // For each step: note the head, run the step, then read back every entry numbered after the
    // old head and compare their kinds in order. Extra, missing or reordered entries all show up.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const qint64 before = seq();
        step.run();
        // A step that returns with a transaction still open would let its entry go uncommitted.
        // ASSERT stops the test before later steps are measured on top of it.
        ASSERT_EQ(db.transactionDepth(), 0);
        QStringList written;
        for (qint64 n = before + 1; n <= seq(); ++n)
            written << kindAt(n);
        EXPECT_EQ(written, step.kinds);
    }
    // One kick from the checkout with a drawer and one from OpenDrawerWithoutSale.
    EXPECT_EQ(drawer.kicks, 2);
    // The drawer-without-sale entry keeps the reason text passed to it.
    EXPECT_EQ(db.scalar(u"select reason from t_journal where kind = '开钱箱'"_s).toString(),
              u"换零钱"_s);
    // The initialisation took the bills the entries name: not a finding.
    EXPECT_EQ(db.scalar(u"select count(*) from t_bill_header"_s).toInt(), 0);
    // The whole chain, including the entries whose bills the initialisation removed, must verify
    // without a finding.
    const JournalReport report = VerifyJournal(db);
    EXPECT_TRUE(report.clean()) << report.summary().toStdString();
}

// A posting whose entry cannot be written fails whole; a posting that fails leaves no entry.
TEST_P(Journal, EntryAndPostingCommitTogetherOrNotAtAll)
{
    ringUp(1, 20);
    CheckoutInput in;
    in.tendered = 20;
    // failInserts makes inserts into the named table fail through a trigger named fail_ plus the
    // table. Here the journal write fails after the bill work.
    failInserts(u"t_journal"_s);
    EXPECT_THROW(PostCheckout(db, session, clock, in), PostingFailed);
    // No bill header, and the slip still holds its line: the bill and the slip change were rolled
    // back with the failed entry.
    EXPECT_EQ(db.scalar(u"select count(*) from t_bill_header"_s).toInt(), 0);
    EXPECT_EQ(SlipSums(db, SlipKind::Sale).lines, 1);

    // Dropping a trigger takes the table name on the server engine only.
    db.exec(db.isServer() ? u"drop trigger fail_t_journal on t_journal"_s
                          : u"drop trigger fail_t_journal"_s);
    // Now the bill insert fails while journal writes work. The journal must stay empty, since a
    // failed posting may leave no entry.
    failInserts(u"t_bill_header"_s);
    EXPECT_THROW(PostCheckout(db, session, clock, in), PostingFailed);
    EXPECT_EQ(seq(), 0);

    test::RecordingDrawer drawer;
    // AppendJournal refuses to run with no transaction open. Entries can only be written inside
    // the caller's transaction.
    EXPECT_THROW(AppendJournal(db, session, clock, {}), DbError); // outside a transaction
}

// Two tills posting at the same moment on one server write one unbroken chain.
TEST_P(Journal, TwoTillsShareOneChain)
{
    // Only the server engine has two connections writing concurrently here.
    if (!db.isServer())
        GTEST_SKIP() << "two processes on one data file are covered by the posting soak";
    const QString source = home.dataSource(GetParam());
    constexpr int kEach = 15;
    // Each thread opens its own connection under its own till name and posts kEach single-line
    // cash sales of 20. Each sale writes one entry.
    auto till = [&](const QString &name) {
        Db own;
        own.setTill(name);
        own.open(source);
        for (int i = 0; i < kEach; ++i) {
            AddSlipLine(own, SlipKind::Sale, {1, 1, 20, {}, {}, true});
            CheckoutInput in;
            in.tendered = 20;
            PostCheckout(own, session, clock, in);
        }
    };
    std::thread a(till, u"A"_s);
    std::thread b(till, u"B"_s);
    a.join();
    b.join();
    const JournalReport report = VerifyJournal(db);
    EXPECT_TRUE(report.clean()) << report.summary().toStdString();
    // 2 × 15 = 30 entries. With a clean report, neither till's entries broke the other's links.
    EXPECT_EQ(report.entries, 2 * kEach);
    EXPECT_EQ(db.scalar(u"select count(distinct till) from t_journal"_s).toInt(), 2);
}

// The login's quick check starts from the last verified head and still finds a change after it.
TEST_P(Journal, QuickCheckFromAVerifiedHead)
{
    scriptedMorning();
    // Head after the morning, seq 7, treated as already verified.
    const JournalHead verified = CurrentJournalHead(db);
    ringUp(1, 20);
    CheckoutInput in;
    in.tendered = 20;
    PostCheckout(db, session, clock, in);
    // The third argument starts the check at the entry after the verified head. Only the one Sale
    // entry of the new checkout is read, so entries is 1.
    const JournalReport quick = VerifyJournal(db, {verified}, verified.seq + 1);
    EXPECT_TRUE(quick.clean()) << quick.summary().toStdString();
    EXPECT_EQ(quick.entries, 1);

    // Changing the new entry's cash must be found even though the check starts after the verified
    // part.
    db.exec(u"update t_journal set cash = 0 where seq = "_s + QString::number(verified.seq + 1));
    EXPECT_FALSE(VerifyJournal(db, {verified}, verified.seq + 1).clean());
}

// The audit's figures for a scripted day of two cashiers equal a count by hand.
TEST_P(Journal, AuditCountsEachCashiersVoidsDiscountsAndDrawerOpenings)
{
    // Cashier 7 is inserted directly, so the audit can group postings under a second operator.
    db.exec(u"insert into t_user_info(userid, name) values(7, '小王')"_s);
    Session wang;
    wang.userId = 7;
    wang.userName = u"小王"_s;
    test::RecordingDrawer drawer;

    // 系统管理员: two lines deleted (20 and 60), one slip emptied (40), a 90% sale of 100.
    SlipLine a = ringUp(1, 20);
    // Deletions: 1 × 20 and 3 × 20 give 2 lines worth 80. The slip voided next holds 2 × 20 = 40.
    // The sale of 5 × 20 = 100 at a discount of 90 gives 10.
    SlipLine b = ringUp(3, 20);
    DeleteSlipLine(db, session, clock, SlipKind::Sale, a.id);
    DeleteSlipLine(db, session, clock, SlipKind::Sale, b.id);
    ringUp(2, 20);
    VoidSlip(db, session, clock, SlipKind::Sale);
    ringUp(5, 20);
    CheckoutInput discounted;
    discounted.discount = 90;
    discounted.tendered = 90;
    PostCheckout(db, session, clock, discounted);
    // 小王: a gift of 20, a round-off of 0.5, the drawer opened twice without a sale, a return
    // of 20 and a points adjustment by hand.
    SlipLine g = ringUp(1, 20);
    // Gifting a 20 line counts as one gift of 20. The rounded sale of 20 with 19.5 tendered counts
    // as one round-off of 0.5.
    MakeGift(db, wang, clock, g.id);
    ringUp(1, 20);
    CheckoutInput rounded;
    rounded.roundOff = 0.5;
    rounded.tendered = 19.5;
    PostCheckout(db, wang, clock, rounded);
    OpenDrawerWithoutSale(db, wang, clock, drawer, u"换零钱"_s);
    // The second opening has an empty reason and must still be counted, making 2.
    OpenDrawerWithoutSale(db, wang, clock, drawer, {});
    ringUp(1, 20, SlipKind::Return);
    PostRetailReturn(db, wang, clock, {});
    // A points adjustment by hand is the one "yes" count for this cashier.
    PostBalanceOperation(
        db, wang, clock, test::Balance(BalanceOperation::PointsAdjust, u"A1"_s, u"8"_s));

    const Period day{QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                     QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59))};
    Query q(db, BusinessAudit::Search(day, BusinessAudit::ByOperator, {}, false));
    q.exec();
    struct Row
    {
        QString name;
        qint64 deleted;
        double deletedAmount;
        qint64 voided;
        double voidedAmount;
        qint64 gifts;
        double giftAmount;
        qint64 discounts;
        double discountAmount;
        qint64 roundOffs;
        double roundOffAmount;
        qint64 drawer;
        qint64 returns;
        double returnAmount;
        qint64 byHand;
    };
    QList<Row> rows;
    // The query's columns map onto Row in declaration order. Renaming a column breaks the matching
    // line here.
    while (q.next())
        rows.append({q.text(u"username"_s),
                     q.integer(u"scs"_s),
                     q.real(u"scje"_s),
                     q.integer(u"qks"_s),
                     q.real(u"qkje"_s),
                     q.integer(u"zps"_s),
                     q.real(u"zpje"_s),
                     q.integer(u"zks"_s),
                     q.real(u"zkje"_s),
                     q.integer(u"mls"_s),
                     q.real(u"mlje"_s),
                     q.integer(u"kxs"_s),
                     q.integer(u"ths"_s),
                     q.real(u"thje"_s),
                     q.integer(u"yes"_s)});
    // One row per operator, with the administrator before 小王 as the query orders them.
    ASSERT_EQ(rows.size(), 2);
    const Row &admin = rows[0];
    EXPECT_EQ(admin.name, u"系统管理员"_s);
    EXPECT_EQ(admin.deleted, 2);
    EXPECT_DOUBLE_EQ(admin.deletedAmount, 80);
    EXPECT_EQ(admin.voided, 1);
    EXPECT_DOUBLE_EQ(admin.voidedAmount, 40);
    EXPECT_EQ(admin.discounts, 1);
    EXPECT_DOUBLE_EQ(admin.discountAmount, 10);
    // No figure lands on the wrong cashier: the administrator's other counts must all be zero.
    EXPECT_EQ(admin.gifts + admin.roundOffs + admin.drawer + admin.returns + admin.byHand, 0);
    const Row &w = rows[1];
    EXPECT_EQ(w.name, u"小王"_s);
    EXPECT_EQ(w.gifts, 1);
    EXPECT_DOUBLE_EQ(w.giftAmount, 20);
    EXPECT_EQ(w.roundOffs, 1);
    EXPECT_DOUBLE_EQ(w.roundOffAmount, 0.5);
    EXPECT_EQ(w.drawer, 2);
    EXPECT_EQ(w.returns, 1);
    EXPECT_DOUBLE_EQ(w.returnAmount, 20);
    EXPECT_EQ(w.byHand, 1);
    EXPECT_EQ(w.deleted + w.voided + w.discounts, 0);

    // A search by name narrows to that cashier; the drill-down lists their audited entries.
    Query one(db, BusinessAudit::Search(day, BusinessAudit::ByOperator, u"王"_s, false));
    ASSERT_TRUE(one.first());
    EXPECT_EQ(one.integer(u"userid"_s), 7);
    EXPECT_FALSE(one.next());
    // The drill-down lists only audited kinds in posting order. The Sale entries of the two
    // checkouts do not appear, while the Gift, RoundOff, two Drawer, Return and PointsChange
    // entries do.
    Query entries(db, BusinessAudit::EntriesOf(day, 7));
    entries.exec();
    QStringList kinds;
    while (entries.next())
        kinds << entries.text(u"kind"_s);
    EXPECT_EQ(kinds,
              (QStringList{JournalKind::Gift,
                           JournalKind::RoundOff,
                           JournalKind::Drawer,
                           JournalKind::Drawer,
                           JournalKind::Return,
                           JournalKind::PointsChange}));
    // Another day shows nothing.
    const Period before{day.start.addDays(-1), day.end.addDays(-1)};
    // The same search shifted back one day must return no row at all.
    EXPECT_FALSE(Query(db, BusinessAudit::Search(before, 0, {}, false)).first());
}

// As an owner would check it: the data tool finds a bill changed with a database tool, and a
// backup's manifest keeps the journal head that finds the newest entries cut off.
TEST(JournalTool, VerifiesTheFileAndFindsAChangedBillAndACutOffHead)
{
    // Not per engine: this test works on a data file and on a separate tool process reading it.
    test::TestHome home;
    const QString data = home.dataFile();
    Session session;
    session.userId = 1;
    session.userName = u"系统管理员"_s;
    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15))};
    {
        Db db;
        db.open(data);
        test::AddItem(db, {1, u"洗剪吹"_s, {}, u"全部"_s, {}, {}, 20});
        // Three cash sales write entries 1 to 3 and bills 1 to 3, which the manifest checks below
        // expect.
        for (int i = 0; i < 3; ++i) {
            AddSlipLine(db, SlipKind::Sale, {1, 1, 20, {}, {}, true});
            CheckoutInput in;
            in.tendered = 20;
            PostCheckout(db, session, clock, in);
        }
    }
    const QString folder = home.file(u"backups"_s);
    // The manifest written with the backup records the journal head, the newest bill and the row
    // counts at that moment.
    const AutoBackupResult backup = RunAutomaticBackup(data, folder, clock.now(), 3);
    ASSERT_TRUE(backup.ok) << backup.message.toStdString();
    const std::optional<BackupManifest> manifest = ReadBackupManifest(backup.path);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->head.seq, 3);
    EXPECT_EQ(manifest->newestBill, 3);
    EXPECT_EQ(manifest->counts.value(u"t_bill_header"_s), 3);

    // Runs the data tool's verify-journal on the data file and the backup folder, waiting up to 60
    // seconds. The exit code is 0 for a clean journal and 1 when it reports findings.
    auto verify = [&](QString *output) {
        QProcess tool;
        tool.start(QStringLiteral(MORVIQUE_DATATOOL), {u"verify-journal"_s, data, folder});
        EXPECT_TRUE(tool.waitForFinished(60000));
        *output = QString::fromUtf8(tool.readAllStandardOutput());
        return tool.exitCode();
    };
    QString out;
    EXPECT_EQ(verify(&out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(u"营业日志完好"_s)) << out.toStdString();
    {
        Db db;
        db.open(data);
        // Changes bill 2 behind the program's back; the tool must name bill 2.
        db.exec(u"update t_bill_header set amount = 2, xjje = 2 where bseqid = 2"_s);
    }
    EXPECT_EQ(verify(&out), 1);
    EXPECT_TRUE(out.contains(u"单据 2 被改动"_s)) << out.toStdString();
    {
        Db db;
        db.open(data);
        // Bill 2 is restored first, so the remaining findings come only from the deleted entry 3.
        // The backup's head at seq 3 shows the entry gone, and bill 3 is left with no entry.
        db.exec(u"update t_bill_header set amount = 20, xjje = 20 where bseqid = 2"_s);
        db.exec(u"delete from t_journal where seq = 3"_s);
    }
    EXPECT_EQ(verify(&out), 1);
    EXPECT_TRUE(out.contains(u"第 3 条已不在营业日志中"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"单据 3 没有营业日志记录"_s)) << out.toStdString();
}

} // namespace
