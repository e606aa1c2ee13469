/*
 * Parameterized tests, run once per engine from test::AllEngines(), that check what the finance
 * core writes to the tables. The core pieces are account movements, the account editor, cash box
 * handovers and the income and expense overview statements. FinanceCore holds a fixed clock and a
 * session for user 1, and its helpers create accounts and counterparties, post movements and read
 * totals back with plain queries. CashBox builds on it with one service item and helpers that post
 * a cash sale, a retail return and a handover. Each test drives the core functions and then reads
 * the rows they stored.
 */
#include <gtest/gtest.h>

#include "builders.h"
#include "core/admin/session.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/finance/accounts.h"
#include "core/finance/cashbox.h"
#include "core/finance/movements.h"
#include "core/finance/overview.h"
#include "core/pos/posting.h"
#include "core/text/pinyin.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// On the data file and on the test server alike.
struct FinanceCore : test::EngineTest
{
    // A fixed clock makes the stored operation and document times comparable as exact text;
    // advance() moves it forward when a test needs a later hour or day.
    test::FakeClock clock{QDateTime(QDate(2026, 5, 1), QTime(9, 30))};
    // The session's user id is what movements store as jbrid, which the first test expects to be
    // 1.
    Session session;

    void SetUp() override
    {
        test::EngineTest::SetUp();
        // When the base fixture has skipped this engine, the session must not be filled and the
        // test body does not run.
        if (IsSkipped())
            return;
        session.userId = 1;
        session.userName = u"系统管理员"_s;
    }
    qint64 account(const QString &name, double opening)
    {
        // The opening amount goes in as form text, e.g. 50 becomes "50", and the returned account
        // id is what Update, Load and Delete take.
        return Accounts::Add(db, session, clock, {name, QString::number(opening), {}});
    }
    // sr, zc, amount of an account.
    std::tuple<double, double, double> totals(const QString &name)
    {
        // Reads the income total sr, the expense total zc and the balance amount of the named
        // account; the account name is added to the failure message when no row exists.
        Query q(db, u"select sr, zc, amount from t_yh_detail where yhname=:a"_s);
        q.bind(u"a"_s, name);
        EXPECT_TRUE(q.first()) << name.toStdString();
        return {q.real(u"sr"_s), q.real(u"zc"_s), q.real(u"amount"_s)};
    }
    qint64 customer(const QString &name)
    {
        // The id is the largest companyid plus one, so the first customer in an empty table gets
        // 1; the search checks in the overview test rely on this.
        const qint64 id =
            db.scalar(u"select coalesce(max(companyid),0)+1 from t_company_info"_s).toLongLong();
        // A new counterparty starts with payable 1000 and settled 300, the base that
        // EachKindMovesAccountAndCounterpartyItsWay adds its deltas to; pym holds the name's
        // pinyin initials so code searches can find it.
        Query(db,
              u"insert into t_company_info(companyid, companyinfo, pym, khmc, amountyf, yfyjs) "
              "values(:i, :n, :p, '全部', 1000, 300)"_s)
            .bind(u"i"_s, id)
            .bind(u"p"_s, PinyinInitials(name))
            .bind(u"n"_s, name)
            .exec();
        return id;
    }
    std::pair<double, double> payable(qint64 id)
    {
        // Returns the counterparty's payable amount and the settled part of it.
        Query q(db, u"select amountyf, yfyjs from t_company_info where companyid=:a"_s);
        q.bind(u"a"_s, id);
        EXPECT_TRUE(q.first());
        return {q.real(u"amountyf"_s), q.real(u"yfyjs"_s)};
    }
    MovementResult post(MovementKind kind,
                        const QString &accountName,
                        const QString &amount,
                        const QString &counterparty = u"张记"_s)
    {
        // Fills every field a valid movement needs, so only the kind, the account, the amount and
        // the counterparty vary between tests.
        MovementInput in;
        in.kind = kind;
        in.counterparty = counterparty;
        in.handler = u"系统管理员"_s;
        in.account = accountName;
        in.amount = amount;
        // The surrounding spaces check that the remark is stored trimmed, as the first test
        // expects.
        in.remark = u" 备注 "_s;
        return PostMovement(db, session, clock, in);
    }
};

// Each TEST_P below runs once per engine, and each instance is named by test::EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, FinanceCore, test::AllEngines(), test::EngineName);

TEST_P(FinanceCore, BankDepositThenWithdrawalMovesTheBalanceAndWritesBothRecords)
{
    // Opening 50, then a deposit of 100 gives sr 100 and balance 150, and a withdrawal of 30 adds
    // zc 30 for a balance of 120; settlement numbers follow posting order, 1 then 2.
    account(u"工行"_s, 50);
    const MovementResult d = post(MovementKind::Deposit, u"工行"_s, u"100"_s);
    EXPECT_EQ(totals(u"工行"_s), std::make_tuple(100.0, 0.0, 150.0));
    const MovementResult w = post(MovementKind::Withdrawal, u"工行"_s, u"30"_s);
    EXPECT_EQ(totals(u"工行"_s), std::make_tuple(100.0, 30.0, 120.0));
    EXPECT_EQ(d.settlement, 1);
    EXPECT_EQ(w.settlement, 2);

    // Both records of a movement carry its number, its kinds and the pseudo-customer.
    Query q(db,
            u"select j.jslx, j.ywlx, j.companyid, j.amount, j.jsamount, j.yjs, j.wjs, j.jbrid, "
            "j.fsrq, j.czrq, j.bz, s.szlb, s.szxm, s.sr, s.srzh, s.zc, s.zczh, s.kprq "
            "from t_js_detail j join t_sz_detail s on s.jsbseqid = j.jsbseqid "
            "order by j.jsbseqid"_s);
    // Ordered by jsbseqid, the first joined row is the deposit and the second the withdrawal.
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(u"jslx"_s), u"存入"_s);
    EXPECT_EQ(q.text(u"ywlx"_s), u"银行存取"_s);
    EXPECT_EQ(q.integer(u"companyid"_s), d.companyId);
    EXPECT_EQ(q.real(u"jsamount"_s), 100);
    EXPECT_EQ(q.real(u"yjs"_s), 100);
    EXPECT_EQ(q.real(u"wjs"_s), 0);
    EXPECT_EQ(q.integer(u"jbrid"_s), 1);
    // The occurrence date fsrq is stored at midnight, while the operation time czrq and the
    // document time kprq keep the clock's time of day.
    EXPECT_EQ(q.text(u"fsrq"_s), u"2026-05-01 00:00:00"_s);
    EXPECT_EQ(q.text(u"czrq"_s), u"2026-05-01 09:30:00"_s);
    EXPECT_EQ(q.text(u"kprq"_s), u"2026-05-01 09:30:00"_s);
    EXPECT_EQ(q.text(u"bz"_s), u"备注"_s);
    EXPECT_EQ(q.text(u"szlb"_s), u"收入"_s);
    EXPECT_EQ(q.text(u"szxm"_s), u"账户存入"_s);
    EXPECT_EQ(q.real(u"sr"_s), 100);
    EXPECT_EQ(q.text(u"srzh"_s), u"工行"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(u"szlb"_s), u"支出"_s);
    EXPECT_EQ(q.text(u"szxm"_s), u"账户取出"_s);
    EXPECT_EQ(q.real(u"zc"_s), 30);
    EXPECT_EQ(q.text(u"zczh"_s), u"工行"_s);
    // An expense record leaves the income account column null.
    EXPECT_TRUE(q.isNull(u"srzh"_s));
    EXPECT_FALSE(q.next());
}

TEST_P(FinanceCore, AccountsCustomerAndItsClassesAreCreatedOnce)
{
    account(u"工行"_s, 0);
    // Both movements resolve to one pseudo-customer, and it is stored only once under the name
    // 账户往来.
    const qint64 first = post(MovementKind::Deposit, u"工行"_s, u"10"_s).companyId;
    const qint64 second = post(MovementKind::Withdrawal, u"工行"_s, u"5"_s).companyId;
    EXPECT_EQ(first, second);
    EXPECT_EQ(db.scalar(u"select count(*) from t_company_info where companyinfo='账户往来'"_s), 1);
    Query c(db, u"select khmc, pym, bz from t_company_info where companyid=:a"_s);
    c.bind(u"a"_s, first);
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.text(u"khmc"_s), u"期初新增"_s);
    EXPECT_EQ(c.text(u"pym"_s), u"zhwl"_s);
    EXPECT_EQ(c.text(u"bz"_s), u"财务临时账号,勿删"_s);
    // The pseudo-customer's class 期初新增 hangs under 全部, and the base class 全部 exists exactly once.
    EXPECT_EQ(db.scalar(u"select parentname from t_kh_class where khmc='期初新增'"_s), u"全部"_s);
    EXPECT_EQ(db.scalar(u"select count(*) from t_kh_class where khmc='全部' and isbase=1"_s), 1);
    // Income-side and expense-side movements cancel on its totals.
    Query t(db, u"select amountyf, yfyjs from t_company_info where companyid=:a"_s);
    t.bind(u"a"_s, first);
    ASSERT_TRUE(t.first());
    // The deposit of 10 and the withdrawal of 5 net out on the pseudo-customer, so 10 − 5 leaves 5
    // in both amountyf and yfyjs.
    EXPECT_EQ(t.real(u"amountyf"_s), 5);
    EXPECT_EQ(t.real(u"yfyjs"_s), 5);
}

// Each kind against an account of 1000 and a counterparty with payable 1000 / settled 300.
TEST_P(FinanceCore, EachKindMovesAccountAndCounterpartyItsWay)
{
    // The expected record texts and the expected account and counterparty numbers for one movement
    // kind.
    struct Case
    {
        MovementKind kind;
        QString jslx, ywlx, szlb, szxm;
        double sr, zc, balance, counterpartyDelta;
    };
    // Each case posts sr + zc, so exactly one side is nonzero; e.g. Borrow posts 500 as income,
    // the balance goes from 1000 to 1500, and payable and settled move from 1000/300 to 1500/800.
    const QList<Case> cases = {
        {MovementKind::Borrow,
         u"借入"_s,
         u"对外借入"_s,
         u"收入"_s,
         u"账户借入"_s,
         500,
         0,
         1500,
         500},
        {MovementKind::Repay,
         u"还款"_s,
         u"对外借入"_s,
         u"支出"_s,
         u"账户还款"_s,
         0,
         200,
         800,
         -200},
        {MovementKind::Lend, u"借出"_s, u"对外借出"_s, u"支出"_s, u"账户借出"_s, 0, 500, 500, -500},
        {MovementKind::Recover,
         u"收回"_s,
         u"对外借出"_s,
         u"收入"_s,
         u"账户收款"_s,
         200,
         0,
         1200,
         200},
        {MovementKind::OtherIncome,
         u"收入"_s,
         u"其它收入"_s,
         u"收入"_s,
         u"其它收入"_s,
         200,
         0,
         1200,
         200},
        {MovementKind::OtherExpense,
         u"支出"_s,
         u"其它支出"_s,
         u"支出"_s,
         u"其它支出"_s,
         0,
         500,
         500,
         -500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szxm.toStdString());
        // Each case gets its own account and counterparty named after szxm, so no two cases share
        // a totals row.
        const QString name = u"账户"_s + c.szxm;
        account(name, 1000);
        const qint64 party = customer(u"单位"_s + c.szxm);
        const MovementResult r =
            post(c.kind, name, QString::number(c.sr + c.zc), u"单位"_s + c.szxm);
        // A movement against an existing counterparty is booked under that counterparty's id.
        EXPECT_EQ(r.companyId, party);
        EXPECT_EQ(totals(name), std::make_tuple(c.sr, c.zc, c.balance));
        const auto [yf, yfyjs] = payable(party);
        // Payable and settled move by the same delta; e.g. Repay gives 1000 − 200 = 800 and 300 −
        // 200 = 100.
        EXPECT_EQ(yf, 1000 + c.counterpartyDelta);
        EXPECT_EQ(yfyjs, 300 + c.counterpartyDelta);
        Query q(db,
                u"select j.jslx, j.ywlx, s.szlb, s.szxm from t_js_detail j join t_sz_detail s "
                "on s.jsbseqid = j.jsbseqid where j.jsbseqid=:a"_s);
        q.bind(u"a"_s, r.settlement);
        ASSERT_TRUE(q.first());
        EXPECT_EQ(q.text(u"jslx"_s), c.jslx);
        EXPECT_EQ(q.text(u"ywlx"_s), c.ywlx);
        EXPECT_EQ(q.text(u"szlb"_s), c.szlb);
        EXPECT_EQ(q.text(u"szxm"_s), c.szxm);
    }
}

TEST_P(FinanceCore, NegativeAmountMovesTheOtherWayAndUnknownNamesBookWithoutTotals)
{
    account(u"现金"_s, 100);
    // A negative deposit is booked as negative income, so the balance becomes 100 − 40 = 60.
    post(MovementKind::Deposit, u"现金"_s, u"-40"_s);
    EXPECT_EQ(totals(u"现金"_s), std::make_tuple(-40.0, 0.0, 60.0));

    // A counterparty and an account that do not exist: documents written, nothing else moves.
    const MovementResult r = post(MovementKind::Borrow, u"已删账户"_s, u"70"_s, u"无此单位"_s);
    EXPECT_EQ(r.companyId, 0);
    EXPECT_EQ(db.scalar(u"select companyid from t_sz_detail where jsbseqid=2"_s), 0);
    EXPECT_EQ(count(u"t_yh_detail"_s), 1);
}

TEST_P(FinanceCore, RefusalsComeInTheEditorsOrderAndWriteNothing)
{
    struct Case
    {
        MovementKind kind;
        QString counterparty, handler, account, amount;
        QString field, message;
    };
    using K = MovementKind;
    const QString h = u"系统管理员"_s;
    // Cases follow the order of the editor's checks. For Borrow that is counterparty, handler,
    // account, then amount; OtherIncome reports the handler before the counterparty. Deposit and
    // Withdrawal skip the counterparty and name their own account box. A blank account counts as
    // empty. "0", "" and "0.00" ask for an amount, and text with a letter is refused with the
    // kind's name in the message.
    const QList<Case> cases = {
        {K::Borrow, {}, {}, {}, {}, u"counterparty"_s, u"请选择有效【对方单位】"_s},
        {K::Borrow, u"张记"_s, {}, {}, {}, u"handler"_s, u"请选择有效【经办人】"_s},
        {K::Borrow, u"张记"_s, h, u" "_s, u"1"_s, u"account"_s, u"请选择有效【账户】"_s},
        {K::Borrow, u"张记"_s, h, u"现金"_s, u"0"_s, u"amount"_s, u"请输入操作金额"_s},
        {K::Borrow, u"张记"_s, h, u"现金"_s, u""_s, u"amount"_s, u"请输入操作金额"_s},
        {K::Borrow, u"张记"_s, h, u"现金"_s, u"1O0"_s, u"amount"_s, u"借入金额必须是数字"_s},
        {K::OtherIncome, {}, {}, {}, {}, u"handler"_s, u"请选择有效【经办人】"_s},
        {K::OtherExpense, {}, h, {}, {}, u"counterparty"_s, u"请选择有效【对方单位】"_s},
        {K::Deposit, {}, h, {}, {}, u"account"_s, u"请选择有效【存入账户】"_s},
        {K::Withdrawal, {}, h, {}, {}, u"account"_s, u"请选择有效【取出账户】"_s},
        {K::Withdrawal, {}, h, u"现金"_s, u"0.00"_s, u"amount"_s, u"请输入取出金额"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The two trailing members of MovementInput are left empty, which none of these refusals
        // depends on.
        MovementInput in{c.kind, c.counterparty, c.handler, c.account, c.amount, {}, {}};
        try {
            PostMovement(db, session, clock, in);
            ADD_FAILURE() << "accepted";
        } catch (const FieldError &e) {
            EXPECT_EQ(e.field(), c.field);
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // No refusal wrote a document or created the pseudo-customer.
    EXPECT_EQ(count(u"t_js_detail"_s) + count(u"t_sz_detail"_s) + count(u"t_company_info"_s), 0);
}

TEST_P(FinanceCore, AFailureInsideAMovementLeavesEveryTableUnchanged)
{
    account(u"工行"_s, 50);
    // Inserts into t_sz_detail are made to fail, so the deposit fails after its other steps may
    // have run; every table must come back as it was, and the error is PostingFailed with 操作失败.
    failInserts(u"t_sz_detail"_s);
    try {
        post(MovementKind::Deposit, u"工行"_s, u"100"_s);
        ADD_FAILURE() << "no failure";
    } catch (const PostingFailed &e) {
        EXPECT_EQ(e.message(), u"操作失败"_s);
    }
    EXPECT_EQ(totals(u"工行"_s), std::make_tuple(0.0, 0.0, 50.0));
    EXPECT_EQ(count(u"t_js_detail"_s), 0);
    EXPECT_EQ(count(u"t_company_info"_s), 0);
    EXPECT_EQ(count(u"t_kh_class where khmc='期初新增'"_s), 0);
}

TEST_P(FinanceCore, AccountEditorKeepsTheBalanceInStepWithTheOpeningAmount)
{
    const qint64 id = account(u"工行"_s, 50);
    post(MovementKind::Deposit, u"工行"_s, u"100"_s);
    // Saving the form unchanged changes nothing; a new opening amount moves the balance by the
    // difference.
    Accounts::Update(db, session, clock, id, {u"工行"_s, u"50"_s, {}});
    EXPECT_EQ(totals(u"工行"_s), std::make_tuple(100.0, 0.0, 150.0));
    Accounts::Update(db, session, clock, id, {u" 工商银行 "_s, u"80"_s, u"主账户"_s});
    EXPECT_EQ(totals(u"工商银行"_s), std::make_tuple(100.0, 0.0, 180.0));
    EXPECT_EQ(db.scalar(u"select qcje from t_yh_detail"_s).toDouble(), 80);

    try {
        // A name of only spaces is refused as missing.
        Accounts::Add(db, session, clock, {u"  "_s, u"1"_s, {}});
        ADD_FAILURE();
    } catch (const FieldError &e) {
        EXPECT_EQ(e.message(), u"请输入账户名称"_s);
    }
    try {
        // A non-numeric opening is refused on Accounts::OpeningField, and the stored qcje stays
        // 80.
        Accounts::Update(db, session, clock, id, {u"工行"_s, u"abc"_s, {}});
        ADD_FAILURE();
    } catch (const FieldError &e) {
        EXPECT_EQ(e.field(), Accounts::OpeningField);
    }
    EXPECT_EQ(db.scalar(u"select qcje from t_yh_detail"_s).toDouble(), 80);
    // The editor reads back what was stored, the opening amount written plainly.
    const std::optional<Accounts::Input> stored = Accounts::Load(db, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, u"工商银行"_s);
    EXPECT_EQ(stored->opening, u"80"_s);
    EXPECT_EQ(stored->remark, u"主账户"_s);
    // Once deleted, Load finds no account for the id.
    Accounts::Delete(db, session, clock, id);
    EXPECT_FALSE(Accounts::Load(db, id));
    // An empty opening amount is 0.
    Accounts::Add(db, session, clock, {u"农行"_s, {}, {}});
    EXPECT_EQ(totals(u"农行"_s), std::make_tuple(0.0, 0.0, 0.0));
}

TEST_P(FinanceCore, CashAccountCannotBeDeleted)
{
    const qint64 cash = account(u"现金"_s, 0);
    const qint64 bank = account(u"工行"_s, 0);
    // DeleteRefusal gives the refusal text for the name 现金, and Delete throws UserError for that
    // account, so only the cash row remains after the bank account is deleted.
    EXPECT_EQ(Accounts::DeleteRefusal(u"现金"_s), u"\"现金\"账户不能删除"_s);
    EXPECT_THROW(Accounts::Delete(db, session, clock, cash), UserError);
    Accounts::Delete(db, session, clock, bank);
    EXPECT_EQ(count(u"t_yh_detail"_s), 1);
}

// --- cash box -----------------------------------------------------------------------------

struct CashBox : FinanceCore
{
    // Goods id of the one service item; the sale and return lines refer to it.
    qint64 item = 0;
    void SetUp() override
    {
        FinanceCore::SetUp();
        if (IsSkipped())
            return;
        test::ItemRow row;
        row.goodsid = 1;
        row.goods = u"洗剪吹"_s;
        row.price = 50;
        // AddItem stores the row and returns its goods id, which sell and giveBack write into
        // their lines.
        item = test::AddItem(db, row);
    }
    // A retail sale paid in cash, posted as the till does.
    qint64 sell(double total, double price)
    {
        // The sale line is inserted first because PostCheckout posts the pending lines, paid in
        // full; e.g. sell(2, 100) writes amount 200 and tenders 200.
        Query(db,
              u"insert into t_sale(goodsid, goods, price, total, amount) "
              "values(:g, 'x', :p, :t, :a)"_s)
            .bind(u"g"_s, item)
            .bind(u"p"_s, price)
            .bind(u"t"_s, total)
            .bind(u"a"_s, price * total)
            .exec();
        CheckoutInput in;
        in.tendered = price * total;
        return PostCheckout(db, session, clock, in).bseqid;
    }
    qint64 giveBack(double total, double price)
    {
        // The return line waits in t_sale_ls_th, and PostRetailReturn posts it with a default
        // input.
        Query(db,
              u"insert into t_sale_ls_th(goodsid, goods, price, total, amount) "
              "values(:g, 'x', :p, :t, :a)"_s)
            .bind(u"g"_s, item)
            .bind(u"p"_s, price)
            .bind(u"t"_s, total)
            .bind(u"a"_s, price * total)
            .exec();
        return PostRetailReturn(db, session, clock, {}).bseqid;
    }
    HandoverResult settle(const QString &out, const QString &in, bool book = false)
    {
        // Reads the current state of the cash box and settles against it, with the taken-out and
        // put-in texts, the remark 交班 and the booking flag.
        return SettleCashBox(db, session, clock, {ReadCashBox(db), out, in, u"交班"_s, book});
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, CashBox, test::AllEngines(), test::EngineName);

TEST_P(CashBox, TakingsAddToTheCarriedBalanceAndTheHandoverCarriesTheRest)
{
    // Carried 200 plus takings of 2×100 + 3×50 = 350 gives 550 in the box; CashBoxBalance(550,
    // 500, 100) is 550 − 500 + 100 = 150.
    Query(db, u"update t_jbsz set QIANXIANGYUE=200"_s).exec();
    sell(2, 100);
    const qint64 last = sell(3, 50);
    const CashBoxState s = ReadCashBox(db);
    EXPECT_EQ(s.previous, 200);
    EXPECT_EQ(s.takings, 350);
    EXPECT_EQ(s.boxAmount(), 550);
    EXPECT_EQ(s.lastBill, last);
    EXPECT_EQ(s.bills, 2);
    EXPECT_EQ(CashBoxBalance(s.boxAmount(), 500, 100), 150);

    const HandoverResult r = settle(u"500.00"_s, u"100"_s, true);
    EXPECT_EQ(r.balance, 150);
    // The net movement is put-in minus taken-out, 100 − 500 = −400, and it is stored as amountck.
    EXPECT_EQ(r.moved, -400);
    Query q(db, u"select amountsy, scjy, amountck, bcjy, jzbseqid, kdl, userid, bz from t_qxjb"_s);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.real(u"amountsy"_s), 350);
    EXPECT_EQ(q.real(u"scjy"_s), 200);
    EXPECT_EQ(q.real(u"amountck"_s), -400);
    EXPECT_EQ(q.real(u"bcjy"_s), 150);
    EXPECT_EQ(q.integer(u"jzbseqid"_s), last);
    EXPECT_EQ(q.integer(u"kdl"_s), 2);
    EXPECT_EQ(q.text(u"bz"_s), u"交班"_s);
    // The new balance and the last handed-over bill become the carried values for the next
    // handover.
    EXPECT_EQ(db.scalar(u"select QIANXIANGYUE from t_jbsz"_s).toDouble(), 150);
    EXPECT_EQ(db.scalar(u"select JZBSEQID from t_jbsz"_s).toLongLong(), last);

    // With the option the net amount taken out is income of "现金" (created here) booked
    // against the pseudo-customer's receivable totals.
    EXPECT_EQ(totals(u"现金"_s), std::make_tuple(400.0, 0.0, 400.0));
    Query b(db,
            u"select j.jslx, j.ywlx, j.companyinfo, j.jbrid, s.szxm, s.sr, s.srzh, s.kprq, "
            "c.amountys, c.ysyjs, c.amountyf from t_js_detail j join t_sz_detail s on "
            "s.jsbseqid = j.jsbseqid join t_company_info c on c.companyid = j.companyid"_s);
    ASSERT_TRUE(b.first());
    EXPECT_EQ(b.text(u"jslx"_s), u"营业款"_s);
    EXPECT_EQ(b.text(u"ywlx"_s), u"POS营业款"_s);
    EXPECT_EQ(b.text(u"companyinfo"_s), u"账户往来"_s);
    EXPECT_EQ(b.text(u"szxm"_s), u"POS营业款"_s);
    EXPECT_EQ(b.real(u"sr"_s), 400);
    EXPECT_EQ(b.text(u"srzh"_s), u"现金"_s);
    EXPECT_EQ(b.text(u"kprq"_s), u"2026-05-01 00:00:00"_s);
    // The pseudo-customer's receivable and its settled part both take the 400, and its payable
    // stays 0.
    EXPECT_EQ(b.real(u"amountys"_s), 400);
    EXPECT_EQ(b.real(u"ysyjs"_s), 400);
    EXPECT_EQ(b.real(u"amountyf"_s), 0);
}

TEST_P(CashBox, BillsAreHandedOverOnceAndAReturnLowersTheTakings)
{
    sell(2, 100);
    // Takings are the sale's 200 less the return's 50, so 150.
    giveBack(1, 50);
    EXPECT_EQ(ReadCashBox(db).takings, 150);
    settle(u"150"_s, u"0"_s);
    // The handover marks every open bill as handed over and gives all of them one handover time.
    EXPECT_EQ(db.scalar(u"select count(*) from t_bill_header where qxjb = FALSE"_s), 0);
    EXPECT_EQ(db.scalar(u"select count(distinct qxfsrq) from t_bill_header"_s), 1);

    // The next handover counts only what came after.
    clock.advance(3600);
    const qint64 later = sell(1, 30);
    const CashBoxState s = ReadCashBox(db);
    EXPECT_EQ(s.takings, 30);
    // 150 taken out of 150 with nothing put in carries 0.
    EXPECT_EQ(s.previous, 0);
    EXPECT_EQ(s.lastBill, later);
    settle(u"0"_s, u"0"_s);
    EXPECT_EQ(db.scalar(u"select QIANXIANGYUE from t_jbsz"_s).toDouble(), 30);
    EXPECT_EQ(ReadCashBox(db).takings, 0);
}

TEST_P(CashBox, ABillPostedWhileTheWindowIsOpenWaitsForTheNextHandover)
{
    sell(1, 100);
    const CashBoxState shown = ReadCashBox(db);
    const qint64 late = sell(1, 40);
    // The settlement uses the state read before the second sale, so that bill stays open and alone
    // makes the next takings of 40.
    SettleCashBox(db, session, clock, {shown, u"100"_s, u"0"_s, {}, false});
    Query q(db, u"select qxjb from t_bill_header where bseqid=:a"_s);
    q.bind(u"a"_s, late);
    ASSERT_TRUE(q.first());
    EXPECT_FALSE(q.boolean(u"qxjb"_s));
    EXPECT_EQ(ReadCashBox(db).takings, 40);
}

TEST_P(CashBox, FirstEverSettlementWithoutBillsStoresZerosAndTheCarriedLastBill)
{
    // Without the settings row, the state reports no settings, an empty box and last bill 0.
    Query(db, u"delete from t_jbsz"_s).exec();
    CashBoxState s = ReadCashBox(db);
    EXPECT_FALSE(s.hasSettings);
    EXPECT_EQ(s.boxAmount(), 0);
    EXPECT_EQ(s.lastBill, 0);
    // An empty taken-out text counts as 0, so 0 − 0 + 20 carries 20, and amountck is 20.
    settle(u""_s, u"20"_s);
    EXPECT_EQ(db.scalar(u"select QIANXIANGYUE from t_jbsz"_s).toDouble(), 20);
    Query q(db, u"select amountsy, amountck, bcjy, jzbseqid from t_qxjb"_s);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.real(u"amountsy"_s), 0);
    EXPECT_EQ(q.real(u"amountck"_s), 20);
    EXPECT_EQ(q.real(u"bcjy"_s), 20);

    // No bills since: the last bill shown is the carried JZBSEQID.
    Query(db, u"update t_jbsz set JZBSEQID=17"_s).exec();
    s = ReadCashBox(db);
    EXPECT_TRUE(s.hasSettings);
    EXPECT_EQ(s.lastBill, 17);
}

TEST_P(CashBox, RefusedAmountsAndFailuresStoreNothing)
{
    sell(1, 100);
    try {
        // A non-numeric taken-out amount is refused on kTakenOutField before anything is stored.
        settle(u"abc"_s, u"0"_s, true);
        ADD_FAILURE();
    } catch (const FieldError &e) {
        EXPECT_EQ(e.field(), kTakenOutField);
        EXPECT_EQ(e.message(), u"本次出款必须是数字"_s);
    }
    // Making the settlement insert fail, with booking on, makes the whole handover fail with 结算失败.
    failInserts(u"t_js_detail"_s);
    try {
        settle(u"100"_s, u"0"_s, true);
        ADD_FAILURE();
    } catch (const PostingFailed &e) {
        EXPECT_EQ(e.message(), u"结算失败"_s);
    }
    // Neither attempt stored a handover or created the cash account, and the sale is still open.
    EXPECT_EQ(count(u"t_qxjb"_s), 0);
    EXPECT_EQ(count(u"t_yh_detail"_s), 0);
    EXPECT_EQ(db.scalar(u"select count(*) from t_bill_header where qxjb = FALSE"_s), 1);
}

// --- the overview --------------------------------------------------------------------------

TEST_P(FinanceCore, OverviewStatementsFindTheirRecords)
{
    // Four movements on the first day against 张记, which is customer 1; the Deposit is booked under
    // the pseudo-customer, not 张记. A lend on the next day goes to an unknown counterparty.
    account(u"现金"_s, 0);
    account(u"工行"_s, 0);
    customer(u"张记"_s);
    post(MovementKind::Borrow, u"现金"_s, u"500"_s);
    post(MovementKind::Repay, u"现金"_s, u"200"_s);
    post(MovementKind::OtherIncome, u"工行"_s, u"30"_s);
    post(MovementKind::Deposit, u"工行"_s, u"10"_s);
    clock.advance(86400);
    post(MovementKind::Lend, u"工行"_s, u"5"_s, u"无此单位"_s);

    // Lists the szxm of every row a statement returns, in order.
    const auto rows = [&](const SqlStatement &st) {
        Query q(db, st);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text(u"szxm"_s);
        return out;
    };
    using namespace IncomeExpense;
    const Period may1 = DayPeriod(QDate(2026, 5, 1), QDate(2026, 5, 1));
    const Period both = DayPeriod(QDate(2026, 5, 1), QDate(2026, 5, 2));
    EXPECT_EQ(rows(OpeningQuery(Today, may1, {})).size(), 4);
    EXPECT_EQ(rows(OpeningQuery(Borrowing, may1, u"张记"_s)),
              (QStringList{u"账户借入"_s, u"账户还款"_s}));
    EXPECT_EQ(rows(OpeningQuery(OfAccount, may1, u"工行"_s)),
              (QStringList{u"其它收入"_s, u"账户存入"_s, u"账户借出"_s}));
    EXPECT_EQ(rows(OpeningQuery(BankMovements, may1, {})), (QStringList{u"账户存入"_s}));
    EXPECT_EQ(rows(OpeningQuery(OtherIncome, may1, u"张记"_s)), (QStringList{u"其它收入"_s}));
    // Over both days, three records name 张记, and a lone % matches nothing because it is searched
    // as text.
    EXPECT_EQ(rows(Search(both, 1, u"张"_s, false)).size(), 3);
    EXPECT_EQ(rows(Search(both, 0, u"ZJ"_s, true)).size(), 3);
    EXPECT_EQ(rows(Search(both, 0, u"%"_s, false)).size(), 0);
    // An exact code search with an empty code lists the records without counterparty.
    EXPECT_EQ(rows(Search(both, kIdMode, {}, true)), (QStringList{u"账户借出"_s}));
    EXPECT_EQ(rows(Search(both, kIdMode, {}, false)).size(), 5);
    EXPECT_EQ(rows(Search(both, kIdMode, u"1"_s, true)).size(), 3);
    EXPECT_THROW(Search(both, kIdMode, u"1a"_s, true), UserError);
    // TargetOf decides from szxm which view a row opens; rows from ordinary movements open none.
    EXPECT_EQ(TargetOf(u"POS营业款"_s), RowTarget::CashBoxHistory);
    EXPECT_EQ(TargetOf(u"收销售款"_s), RowTarget::BillCatalogue);
    EXPECT_EQ(TargetOf(u"账户借入"_s), RowTarget::None);
}

} // namespace
