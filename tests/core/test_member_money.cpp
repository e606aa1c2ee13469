/*
 * Tests, on every engine, the posting of member balance operations, gift redemption and the gift
 * editor. Each test starts on fresh data with two members, A and B, and table tests refresh it per
 * case through freshCase. Balances and journal rows are read back as compact strings so each case
 * compares whole states at once. post runs PostBalanceOperation with the fixture's session (user
 * 1) and fixed clock. Refusal cases check the FieldError field and message and that nothing
 * changed. Failure cases make the engine reject journal inserts or gift updates, then check that
 * every earlier write was rolled back and no transaction is left open.
 */
#include <functional>
#include <gtest/gtest.h>

#include "builders.h"
#include "core/admin/session.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/members/gifts.h"
#include "core/members/recharge.h"
#include "core/pos/posting.h"
#include "engines.h"
#include "rowtext.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Fresh shipped data of the test's engine with members A (80 points, 30 in the wallet, 2 uses)
// and B (10, 5, 1).
class MoneyTest : public test::EngineTest
{
public:
    // The table tests' cases reach these through a reference to the fixture.
    using test::EngineTest::db;

    // The base SetUp runs first; on a skipped engine there is no database, so nothing else is
    // prepared.
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        // User 1 is the id every journal row is expected to carry (the trailing 1 in kWhen).
        session.userId = 1;
        addMembers();
    }
    // A case of a table starts on fresh data of its own.
    void freshCase()
    {
        // Replaces the data so cases in one table cannot see each other's rows; the members must
        // then be added again.
        freshData();
        addMembers();
    }
    void addMembers()
    {
        addMember(1, u"A"_s, 80, 30, 2);
        addMember(2, u"B"_s, 10, 5, 1);
    }
    void addMember(qint64 id, const QString &card, double jf, double dzqb, qint64 kycs)
    {
        // ydjf, czcs and xfcs are fixed at 7, 4 and 9, and the member name equals the card, so
        // only the given columns vary between members.
        Query(db,
              u"insert into t_member(memberid, card, member, jf, ydjf, dzqb, kycs, czcs, xfcs) "
              "values(:i, :c, :c, :j, 7, :d, :k, 4, 9)"_s)
            .bind(u"i"_s, id)
            .bind(u"c"_s, card)
            .bind(u"j"_s, jf)
            .bind(u"d"_s, dzqb)
            .bind(u"k"_s, kycs)
            .exec();
    }
    // "jf/ydjf/dzqb/czcs/kycs/xfcs" of a card.
    QString balances(const QString &card)
    {
        Query q(db, u"select jf, ydjf, dzqb, czcs, kycs, xfcs from t_member where card=:c"_s);
        q.bind(u"c"_s, card);
        // An unknown card gives an empty string.
        if (!q.first())
            return {};
        QStringList fields;
        for (const QString &column :
             {u"jf"_s, u"ydjf"_s, u"dzqb"_s, u"czcs"_s, u"kycs"_s, u"xfcs"_s})
            fields << test::ValueText(q.value(column));
        return fields.join(u'/');
    }
    // Every journal row as "card cznr xfjf/xfqb/xfcs xcard fsrq userid", in order.
    QStringList journal()
    {
        QStringList rows;
        for (const QString &row :
             test::RowsText(db,
                            u"select card, cznr, xfjf, xfqb, xfcs, xcard, fsrq, userid "
                            "from t_member_gz order by id"_s,
                            u"\t"_s)) {
            // Splits the tab-joined row and rebuilds it; fsrq and userid end up joined by a blank,
            // which is the shape of kWhen.
            const QStringList f = row.split(u'\t');
            rows << f[0] + u' ' + f[1] + u' ' + f[2] + u'/' + f[3] + u'/' + f[4] + u' ' + f[5]
                        + u' ' + f[6] + u' ' + f[7];
        }
        return rows;
    }
    BalanceResult post(BalanceInput in)
    {
        return PostBalanceOperation(db, session, clock, in);
    }

    Session session;
    // The clock carries 700 ms; journal times show whole seconds only.
    test::FakeClock clock{QDateTime(QDate(2026, 5, 1), QTime(9, 30, 15, 700))};
};
INSTANTIATE_TEST_SUITE_P(Engines, MoneyTest, test::AllEngines(), test::EngineName);

// The tail every journal row should end with: the clock's time to the second, then user 1.
const QString kWhen = u"2026-05-01 09:30:15 1"_s;

} // namespace

TEST_P(MoneyTest, EachOperationMovesTheMemberAndWritesItsJournalRows)
{
    using Op = BalanceOperation;
    struct Case
    {
        const char *name;
        // An optional step that runs after freshCase, to change the data the case starts from.
        std::function<void(MoneyTest &)> setup;
        BalanceInput input;
        QString a; // A's balances afterwards
        QString b; // B's balances afterwards
        QStringList journal;
        QString shown;
    } cases[] = {
        {"recharge 100 onto 20",
         [](MoneyTest &f) {
             // With A's wallet at 20, the recharge of 100 gives 120, and the recharge count goes
             // from 4 to 5.
             f.db.exec(u"update t_member set dzqb=20 where card='A'"_s);
         },
         test::Balance(Op::Recharge, u"A"_s, u" 100 "_s),
         u"80/7/120/5/2/9"_s,
         u"10/7/5/4/1/9"_s,
         {u"A 会员充值 0/100/0 - "_s + kWhen},
         u"A"_s},
        {"negative recharge lowers the wallet",
         {},
         test::Balance(Op::Recharge, u"A"_s, u"-12.5"_s),
         u"80/7/17.5/5/2/9"_s,
         u"10/7/5/4/1/9"_s,
         {u"A 会员充值 0/-12.5/0 - "_s + kWhen},
         u"A"_s},
        {"points adjustment of -50",
         {},
         test::Balance(Op::PointsAdjust, u"A"_s, u"-50"_s),
         u"30/7/30/4/2/9"_s,
         u"10/7/5/4/1/9"_s,
         {u"A 会员积分调整 -50/0/0 - "_s + kWhen},
         u"A"_s},
        {"cash reward leaves the recharge count",
         {},
         test::Balance(Op::CashReward, u"A"_s, u"8"_s),
         u"80/7/38/4/2/9"_s,
         u"10/7/5/4/1/9"_s,
         {u"A 会员现金奖励 0/8/0 - "_s + kWhen},
         u"A"_s},
        {"negative cash reward",
         {},
         test::Balance(Op::CashReward, u"A"_s, u"-30"_s),
         u"80/7/0/4/2/9"_s,
         u"10/7/5/4/1/9"_s,
         {u"A 会员现金奖励 0/-30/0 - "_s + kWhen},
         u"A"_s},
        {"500 points into 5 yuan with 300 available, confirmed",
         [](MoneyTest &f) {
             // Converting 500 points with 300 held leaves -200. The last argument, true, confirms
             // the shortfall, so no ShortPoints is thrown.
             f.db.exec(u"update t_member set jf=300 where card='A'"_s);
         },
         test::Balance(Op::Conversion, u"A"_s, u"500"_s, u"5"_s, QString(), true),
         u"-200/7/35/4/2/9"_s,
         u"10/7/5/4/1/9"_s,
         {u"A 会员积分转换 -500/5/0 - "_s + kWhen},
         u"A"_s},
        {"transfer A to B moves everything and keeps A's counters",
         {},
         test::Balance(Op::Transfer, u"A"_s, QString(), QString(), u" B "_s),
         u"0/7/0/4/0/9"_s,
         u"90/7/35/4/3/9"_s,
         {u"B 会员过户 80/30/2 - "_s + kWhen, u"A 会员过户 -80/-30/-2 B "_s + kWhen},
         u"B"_s},
        {"use-count recharge",
         {},
         test::Balance(Op::UseRecharge, u"A"_s, u"10"_s),
         u"80/7/30/4/12/9"_s,
         u"10/7/5/4/1/9"_s,
         {u"A 销售次数充值 0/0/10 - "_s + kWhen},
         u"A"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        MoneyTest &f = *this;
        if (c.setup)
            c.setup(f);
        // A cash reward adds to the wallet but, unlike a recharge, leaves czcs at 4. A transfer
        // moves A's points, wallet and uses to B, while A keeps its ydjf, czcs and xfcs.
        const BalanceResult r = f.post(c.input);
        EXPECT_TRUE(r.done);
        // The card the caller should show next: B after a transfer, otherwise the card posted to.
        EXPECT_EQ(r.showCard, c.shown);
        EXPECT_EQ(f.balances(u"A"_s), c.a);
        EXPECT_EQ(f.balances(u"B"_s), c.b);
        // Rows are in id order. A transfer writes B's positive row first, then A's negative row
        // naming B in xcard.
        EXPECT_EQ(f.journal(), c.journal);
    }
}

TEST_P(MoneyTest, RefusalsWriteNothing)
{
    using Op = BalanceOperation;
    struct Case
    {
        const char *name;
        BalanceInput input;
        QString field;
        QString message;
    } cases[] = {
        {"amount that is no number",
         test::Balance(Op::Recharge, u"A"_s, u"1O0"_s),
         u"amount"_s,
         u"充值金额必须是数字"_s},
        {"reward that is no number",
         test::Balance(Op::CashReward, u"A"_s, u"abc"_s),
         u"amount"_s,
         u"奖励金额必须是数字"_s},
        {"fractional count",
         test::Balance(Op::UseRecharge, u"A"_s, u"1.5"_s),
         u"amount"_s,
         u"次数只能输入整数，请重新输入"_s},
        {"conversion of no points",
         test::Balance(Op::Conversion, u"A"_s, u"0"_s, u"5"_s),
         u"amount"_s,
         u"请输入有效积分"_s},
        {"conversion into no money",
         test::Balance(Op::Conversion, u"A"_s, u"10"_s, u"-1"_s),
         u"money"_s,
         u"请输入有效钱包金额"_s},
        {"transfer to no member",
         test::Balance(Op::Transfer, u"A"_s, QString(), QString(), u"C"_s),
         u"toCard"_s,
         u"过户卡号不存在,请重新输入"_s},
        {"transfer to an empty card",
         test::Balance(Op::Transfer, u"A"_s, QString(), QString(), u"  "_s),
         u"toCard"_s,
         u"过户卡号不存在,请重新输入"_s},
        {"transfer to the card itself",
         test::Balance(Op::Transfer, u"A"_s, QString(), QString(), u"a"_s),
         u"toCard"_s,
         u"过户卡号不能是本卡"_s},
    };
    // Each case must throw FieldError naming its field. A transfer to lowercase a counts as the
    // card itself, so card numbers match A regardless of case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        MoneyTest &f = *this;
        try {
            f.post(c.input);
            ADD_FAILURE() << "not refused";
        } catch (const FieldError &e) {
            EXPECT_EQ(e.field(), c.field);
            EXPECT_EQ(e.message(), c.message);
        }
        // The seeded balances and an empty journal show that a refusal wrote nothing.
        EXPECT_EQ(f.balances(u"A"_s), u"80/7/30/4/2/9"_s);
        EXPECT_EQ(f.balances(u"B"_s), u"10/7/5/4/1/9"_s);
        EXPECT_TRUE(f.journal().isEmpty());
    }
}

TEST_P(MoneyTest, ShortPointsAskFirstAndAGoneCardDoesNothing)
{
    MoneyTest &f = *this;
    // 81 points against the 80 held, without confirmation, throws ShortPoints and leaves A
    // unchanged.
    EXPECT_THROW(f.post(test::Balance(BalanceOperation::Conversion, u"A"_s, u"81"_s, u"1"_s)),
                 ShortPoints);
    EXPECT_EQ(f.balances(u"A"_s), u"80/7/30/4/2/9"_s);
    // Exactly the points held needs no question.
    EXPECT_TRUE(f.post(test::Balance(BalanceOperation::Conversion, u"A"_s, u"80"_s, u"1"_s)).done);
    EXPECT_EQ(f.balances(u"A"_s), u"0/7/31/4/2/9"_s);

    // With B deleted, a posting to it reports done as false and writes no row; the journal still
    // holds only the conversion row.
    f.db.exec(u"delete from t_member where card='B'"_s);
    EXPECT_FALSE(f.post(test::Balance(BalanceOperation::Recharge, u"B"_s, u"10"_s)).done);
    EXPECT_EQ(f.journal().size(), 1);
}

TEST_P(MoneyTest, AFailureInsideAnOperationLeavesMemberAndJournalUnchanged)
{
    for (const BalanceOperation op : {BalanceOperation::Recharge, BalanceOperation::Transfer}) {
        freshCase();
        MoneyTest &f = *this;
        // The journal refuses rows: the member rows written before it must go back too.
        failInserts(u"t_member_gz"_s);
        EXPECT_THROW(f.post(test::Balance(op, u"A"_s, u"10"_s, {}, u"B"_s)), DbError);
        EXPECT_EQ(f.balances(u"A"_s), u"80/7/30/4/2/9"_s);
        EXPECT_EQ(f.balances(u"B"_s), u"10/7/5/4/1/9"_s);
        // No transaction is left open after the error.
        EXPECT_EQ(f.db.transactionDepth(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Gifts and redemption

TEST_P(MoneyTest, TakesThePointsJournalsAndCountsTheGift)
{
    struct Case
    {
        const char *name;
        RedemptionInput input;
        QString member; // jf/ydjf afterwards
        QString row;    // the journal row
        QString gift;   // ydsl/cbje of the gift afterwards
    } cases[] = {
        {"three gifts of 200 points in one go",
         {u"A"_s, u"发夹"_s, u"600"_s, u"3"_s},
         u"400/607"_s,
         u"A 积分兑换礼品 -600 3 发夹"_s,
         u"5/37.5"_s},
        {"more points than held go negative",
         {u"A"_s, u"发夹"_s, u"1150"_s, u""_s},
         u"-150/1157"_s,
         u"A 积分兑换礼品 -1150 1 发夹"_s,
         u"3/22.5"_s},
        {"a gift name typed by hand is recorded, the list is left alone",
         {u"A"_s, u"  毛巾 "_s, u""_s, u"2"_s},
         u"1000/7"_s,
         u"A 积分兑换礼品 0 2 毛巾"_s,
         u"2/15"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        MoneyTest &f = *this;
        f.db.exec(u"update t_member set jf=1000 where card='A'"_s);
        AddGift(f.db, {u"发夹"_s, u"200"_s, u"7.5"_s});
        // Presets the gift's redeemed count and cost total so their increase can be seen. For
        // example, three gifts at cost 7.5 take 2/15 to 5/37.5.
        f.db.exec(u"update t_zp_detail set ydsl=2, cbje=15"_s);
        // The typed points are the total taken, not points per gift (600 for three), and ydjf
        // rises by the same amount. Empty points mean 0 and an empty quantity means 1. A gift name
        // not in the list is recorded but changes no gift row.
        RedeemGift(f.db, f.session, f.clock, c.input);
        EXPECT_EQ(test::RowText(f.db, u"select jf, ydjf from t_member where card='A'"_s), c.member);
        EXPECT_EQ(
            test::RowText(f.db, u"select card, cznr, xfjf, total, dhzp from t_member_gz"_s, u" "_s),
            c.row);
        EXPECT_EQ(test::RowText(f.db, u"select ydsl, cbje from t_zp_detail"_s), c.gift);
        // The redemption row carries the clock time and user 1, like the balance rows.
        EXPECT_EQ(test::RowText(f.db, u"select fsrq, userid from t_member_gz"_s, u" "_s), kWhen);
    }
}

TEST_P(MoneyTest, RefusalsAndFailuresWriteNothing)
{
    MoneyTest &f = *this;
    AddGift(f.db, {u"发夹"_s, u"200"_s, u"7.5"_s});
    const QString before = f.balances(u"A"_s);
    struct Case
    {
        RedemptionInput input;
        QString field;
        QString message;
    } cases[] = {
        {{u"A"_s, u"  "_s, u"10"_s, u"1"_s}, u"gift"_s, u"请输入兑换的礼品名称"_s},
        {{u"Z"_s, u"发夹"_s, u"10"_s, u"1"_s}, u"card"_s, u"请检查会员卡号输入！"_s},
        {{u""_s, u"发夹"_s, u"10"_s, u"1"_s}, u"card"_s, u"请检查会员卡号输入！"_s},
        {{u"A"_s, u"发夹"_s, u"x"_s, u"1"_s}, u"points"_s, u"消耗积分必须是数字"_s},
        {{u"A"_s, u"发夹"_s, u"10"_s, u"1.5"_s}, u"quantity"_s, u"兑换数量只能输入整数"_s},
    };
    // Each case must throw FieldError naming its field. A blank or unknown card both name the card
    // field.
    for (const Case &c : cases) {
        try {
            RedeemGift(f.db, f.session, f.clock, c.input);
            ADD_FAILURE() << c.message.toStdString();
        } catch (const FieldError &e) {
            EXPECT_EQ(e.field(), c.field);
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // A failure on the gift row, after member and journal were written, undoes them as well.
    failUpdates(u"t_zp_detail"_s);
    try {
        RedeemGift(f.db, f.session, f.clock, {u"A"_s, u"发夹"_s, u"200"_s, u"1"_s});
        ADD_FAILURE() << "not failed";
    } catch (const PostingFailed &e) {
        EXPECT_EQ(e.message(), u"兑换失败！"_s);
    }
    EXPECT_EQ(f.balances(u"A"_s), before);
    EXPECT_TRUE(f.journal().isEmpty());
    EXPECT_EQ(f.db.transactionDepth(), 0);
}

TEST_P(MoneyTest, EditorSavesAndRefusesANamelessGift)
{
    MoneyTest &f = *this;
    // An empty cost is accepted on add.
    const qint64 id = AddGift(f.db, {u" 发夹 "_s, u"200"_s, u""_s});
    UpdateGift(f.db, id, {u"发夹(大)"_s, u"250"_s, u"9"_s});
    const std::optional<Gift> g = LoadGift(f.db, id);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name, u"发夹(大)"_s);
    EXPECT_EQ(g->points, 250);
    EXPECT_EQ(g->cost, 9);

    // A blank name and non-numeric points both throw FieldError, and the count of one row shows
    // neither call wrote.
    EXPECT_THROW(AddGift(f.db, {u" "_s, u"1"_s, u"1"_s}), FieldError);
    EXPECT_THROW(UpdateGift(f.db, id, {u"x"_s, u"abc"_s, u"1"_s}), FieldError);
    EXPECT_EQ(f.db.scalar(u"select count(*) from t_zp_detail"_s).toInt(), 1);
    DeleteGift(f.db, id);
    // After DeleteGift, the id no longer loads.
    EXPECT_FALSE(LoadGift(f.db, id));
}
