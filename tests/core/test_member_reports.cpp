/*
 * Exercises the member tracking and member consumption reports on each database engine. The
 * fixture seeds two members, a two-level goods category and four bills posted through the real
 * checkout and retail-return engines on two days, with a fake clock fixing each bill's time. Each
 * test builds a statement from a report's Search, OpeningQuery, Between or OfCard call and
 * compares one column of its rows, joined by commas, with an expected text. Row order is therefore
 * part of every check.
 */
#include <gtest/gtest.h>

#include "builders.h"
#include "core/admin/session.h"
#include "core/data/db.h"
#include "core/members/consumption.h"
#include "core/members/gifts.h"
#include "core/members/recharge.h"
#include "core/members/tracking.h"
#include "core/pos/posting.h"
#include "core/reports/gridquery.h"
#include "engines.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Bills are stamped by the fake clock at 10:00 on these days, which is why the drill-down test
// expects times ending in 10:00:00.
const QDate kToday(2026, 5, 1);
const QDate kEarlier(2026, 3, 10);

// Members A (id 1, mobile 13800000001) and B (id 2) with bills posted by the posting engine:
// today A buys 2 x 10 of item 1 and returns them, B buys 1 x 30 of item 2 (category "烫发",
// under "美发"); on kEarlier A buys 1 x 10 of item 1.
class ReportFile : public test::EngineTest
{
protected:
    // When the engine is unavailable, IsSkipped returns early and nothing is seeded. The expected
    // row lists in the tests follow the order in which these bills are posted.
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        session.userId = 1;
        // 烫发 sits under 美发, which sits under 全部; the category filter test relies on this tree.
        test::AddGoodsClass(db, u"美发"_s, u"全部"_s);
        test::AddGoodsClass(db, u"烫发"_s, u"美发"_s);
        test::AddItem(db, {1, u"洗发"_s, u"xf"_s, u"美发"_s, {}, {}, 10});
        test::AddItem(db, {2, u"烫发"_s, u"tf"_s, u"烫发"_s, {}, {}, 30});
        addMember(1, u"A"_s, u"张三"_s, u"zs"_s, u"13800000001"_s);
        addMember(2, u"B"_s, u"李四"_s, u"ls"_s, u"13800000002"_s);
        sell(u"A"_s, 1, 1, 10, kEarlier);
        sell(u"A"_s, 1, 2, 10, kToday);
        giveBack(u"A"_s, 1, 2, 10, kToday);
        sell(u"B"_s, 2, 1, 30, kToday);
    }
    // Every member starts with 1000 points, an empty wallet and no remaining uses; only the id,
    // card, name, pinyin code and mobile differ.
    void addMember(
        qint64 id, const QString &card, const QString &name, const QString &pym, const QString &sj)
    {
        test::InsertMember(db,
                           {.memberid = id,
                            .card = card,
                            .member = name,
                            .jf = 1000,
                            .dzqb = 0,
                            .kycs = 0,
                            .sj = sj,
                            .pym = pym});
    }
    // Bills posted after this call carry the given hour of the given day.
    void at(const QDate &day, int hour = 10)
    {
        clock.set(QDateTime(day, QTime(hour, 0)));
    }
    // Stages one line in t_sale, then posts a checkout for the card with exactly the amount due,
    // so the posting engine turns the staged line into a member bill. Example: sell(A, 1, 2, 10,
    // kToday) stages 2 x 10 = 20 and tenders 20.
    void sell(const QString &card, qint64 item, double total, double price, const QDate &day)
    {
        at(day);
        Query(db,
              u"insert into t_sale(goodsid, goods, price, total, amount) values(:g, 'x', :p, :t, "
              ":a)"_s)
            .bind(u"g"_s, item)
            .bind(u"p"_s, price)
            .bind(u"t"_s, total)
            .bind(u"a"_s, price * total)
            .exec();
        CheckoutInput in;
        in.slip.card = card;
        in.tendered = price * total;
        PostCheckout(db, session, clock, in);
    }
    // Works like sell, but stages the line in t_sale_ls_th and posts a retail return; the
    // consumption detail shows it as a negative amount, the -20 in the expected lists.
    void giveBack(const QString &card, qint64 item, double total, double price, const QDate &day)
    {
        at(day);
        Query(db,
              u"insert into t_sale_ls_th(goodsid, goods, price, total, amount) "
              "values(:g, 'x', :p, :t, :a)"_s)
            .bind(u"g"_s, item)
            .bind(u"p"_s, price)
            .bind(u"t"_s, total)
            .bind(u"a"_s, price * total)
            .exec();
        SlipOptions in;
        in.card = card;
        PostRetailReturn(db, session, clock, in);
    }
    // One field of every row, joined by ",".
    QString rows(const SqlStatement &st, const QString &field)
    {
        Query q(db, st);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text(field);
        // An empty result gives an empty string, which the tests compare with QString().
        return out.join(u',');
    }

    Session session;
    test::FakeClock clock;
};

// Two empty subclasses of the same fixture give the tracking tests and the consumption tests their
// own suite names, each run once per engine.
class MemberTrackingReport : public ReportFile
{};
INSTANTIATE_TEST_SUITE_P(Engines, MemberTrackingReport, test::AllEngines(), test::EngineName);
class MemberConsumptionReport : public ReportFile
{};
INSTANTIATE_TEST_SUITE_P(Engines, MemberConsumptionReport, test::AllEngines(), test::EngineName);

// A period covering kToday only.
Period Today()
{
    return DayPeriod(kToday, kToday);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Member tracking

TEST_P(MemberTrackingReport, BusinessTypeBoxesPickTheirRows)
{
    // The recharge, the point conversion and the gift redemption are posted for B at 11:00 today,
    // after the 10:00 bills, so they come after them in the expected lists.
    at(kToday, 11);
    PostBalanceOperation(
        db, session, clock, test::Balance(BalanceOperation::Recharge, u"B"_s, u"50"_s));
    PostBalanceOperation(
        db, session, clock, test::Balance(BalanceOperation::Conversion, u"B"_s, u"100"_s, u"1"_s));
    RedeemGift(db, session, clock, {u"B"_s, u"发夹"_s, u"10"_s, u"1"_s});

    // Looks up a business-type box by its caption and returns its SQL condition; an unknown
    // caption fails the test and yields an empty condition.
    auto box = [](const QString &caption) {
        for (const MemberTracking::TypeFilter &t : MemberTracking::TypeFilters())
            if (t.caption == caption)
                return t.condition();
        ADD_FAILURE() << caption.toStdString();
        return QString();
    };
    SearchRequest r;
    r.period = Today();
    // Each case ticks some boxes and gives the expected cznr values in row order. With no boxes
    // ticked nothing is filtered, so all six of today's rows appear; boxes whose types have no
    // rows today give an empty result.
    struct Case
    {
        QStringList boxes;
        QString rows;
    } cases[] = {
        {{box(u"会员充值"_s), box(u"现金结算"_s)}, u"零售出库,零售出库,会员充值"_s},
        {{}, u"零售出库,零售退回,零售出库,会员充值,会员积分转换,积分兑换礼品"_s},
        {{box(u"会员赠品"_s)}, u"积分兑换礼品"_s},
        {{box(u"积分结算"_s), box(u"会员过户"_s)}, u""_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows(MemberTracking::Search(r, c.boxes), u"cznr"_s), c.rows)
            << c.rows.toStdString();

    // The search text restricts by the member; wildcards and quotes typed are plain text.
    r.mode = 0;
    // In mode 0 the padded, lower-case text still finds card B's recharge row.
    r.text = u" b "_s;
    EXPECT_EQ(rows(MemberTracking::Search(r, {box(u"会员充值"_s)}), u"card"_s), u"B"_s);
    r.mode = 3;
    r.fuzzy = false;
    // An exact match on A's mobile in mode 3 gives only A's two rows for today; the kEarlier bill
    // falls outside the period.
    r.text = u"13800000001"_s;
    EXPECT_EQ(rows(MemberTracking::Search(r, {}), u"cznr"_s), u"零售出库,零售退回"_s);
    // Neither the percent sign nor the quote-and-comment text occurs in any member field, so a
    // fuzzy search for either must return no row.
    for (const QString &text : {u"%"_s, u"\"' or 1=1 --"_s}) {
        r.fuzzy = true;
        r.text = text;
        EXPECT_EQ(rows(MemberTracking::Search(r, {}), u"cznr"_s), QString());
    }
    // A condition that does not come from TypeFilters is refused with UserError.
    EXPECT_THROW(MemberTracking::Search(r, {u"1=1"_s}), UserError);
}

TEST_P(MemberTrackingReport, OpeningQueriesAndDrillDown)
{
    // From a member: its rows of all dates, whatever the period.
    EXPECT_EQ(rows(MemberTracking::OpeningQuery(1, Today(), 1), u"fsrq"_s),
              u"2026-03-10 10:00:00,2026-05-01 10:00:00,2026-05-01 10:00:00"_s);
    // Mode 3 with no value lists every member's rows inside the period only, so A's kEarlier bill
    // is absent.
    EXPECT_EQ(rows(MemberTracking::OpeningQuery(3, Today(), {}), u"card"_s), u"A,A,B"_s);
    // Both gifts are redeemed on kEarlier, before the period. Mode 5 with a gift name still finds
    // that gift's single row, so this mode does not apply the period either.
    at(kEarlier);
    RedeemGift(db, session, clock, {u"B"_s, u"发夹"_s, u"10"_s, u"1"_s});
    RedeemGift(db, session, clock, {u"B"_s, u"毛巾"_s, u"10"_s, u"1"_s});
    EXPECT_EQ(rows(MemberTracking::OpeningQuery(5, Today(), u"发夹"_s), u"dhzp"_s), u"发夹"_s);

    // Only retail sales and retail returns have a bill to drill into.
    EXPECT_TRUE(MemberTracking::HasBill(u"零售出库"_s));
    EXPECT_TRUE(MemberTracking::HasBill(u"零售退回"_s));
    EXPECT_FALSE(MemberTracking::HasBill(u"会员充值"_s));
}

// ---------------------------------------------------------------------------------------------
// Member consumption reports

TEST_P(MemberConsumptionReport, SummaryLeavesOutMembersWhoseLinesCancel)
{
    // Today A's sale of 20 and return of 20 cancel out, so only B is summed: amount 30, quantity
    // 1.
    const SqlStatement today = MemberSalesSummary::Between(Today());
    EXPECT_EQ(rows(today, u"card"_s), u"B"_s);
    EXPECT_EQ(rows(today, u"xsje"_s), u"30"_s);
    EXPECT_EQ(rows(today, u"xssl"_s), u"1"_s);
    // Over both days A's earlier purchase counts.
    const SqlStatement both = MemberSalesSummary::Between(DayPeriod(kEarlier, kToday));
    EXPECT_EQ(rows(both, u"card"_s), u"A,B"_s);
    // Limited to A over both days, the summary shows 10, the kEarlier purchase; over today alone A
    // has no summary row.
    EXPECT_EQ(rows(MemberSalesSummary::OfCard(u"A"_s, DayPeriod(kEarlier, kToday)), u"xsje"_s),
              u"10"_s);
    EXPECT_EQ(rows(MemberSalesSummary::OfCard(u"A"_s, Today()), u"card"_s), QString());
}

// Purchases and returns that cancel in binary fractions (0.1 + 0.2 - 0.3 leaves 5.5e-17) cancel
// too: the member is left out, not listed with 0.00 and a meaningless margin rate.
TEST_P(MemberConsumptionReport, SummaryLeavesOutFractionsThatCancel)
{
    addMember(3, u"C"_s, u"王五"_s, u"ww"_s, u"13800000003"_s);
    sell(u"C"_s, 1, 1, 0.1, kToday);
    sell(u"C"_s, 1, 1, 0.2, kToday);
    giveBack(u"C"_s, 1, 1, 0.3, kToday);
    // Checks the premise of the case: if the stored lines summed to exactly zero, the checks below
    // would pass without showing anything.
    ASSERT_NE(real(u"select sum(amount) from t_member_hz where card='C'"_s), 0.0)
        << "the lines no longer leave a residue; the case shows nothing";
    EXPECT_EQ(rows(MemberSalesSummary::Between(Today()), u"card"_s), u"B"_s);
    EXPECT_EQ(rows(MemberSalesSummary::OfCard(u"C"_s, Today()), u"card"_s), QString());
}

TEST_P(MemberConsumptionReport, DetailOpeningModes)
{
    // Each case gives an opening mode, its value and the expected amount column in row order.
    // Modes 1 and 4 with no value list every line of today.
    struct Case
    {
        int mode;
        QVariant value;
        QString amounts;
    } cases[] = {
        {1, {}, u"20,-20,30"_s},
        {4, {}, u"20,-20,30"_s},
        {2, 1, u"20,-20"_s},    // one member, today only
        {3, 1, u"10,20,-20"_s}, // one member, all dates
        {6, 1, u"10"_s},        // one bill
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows(MemberSalesDetail::OpeningQuery(c.mode, Today(), c.value), u"amount"_s),
                  c.amounts)
            << c.mode;
}

TEST_P(MemberConsumptionReport, DetailSearchAndCategories)
{
    SearchRequest r;
    r.period = DayPeriod(kEarlier, kToday);
    r.mode = 1; // 按[拼音码]
    // Only A's pinyin code, zs, contains z, so all three of A's lines over both days match.
    r.text = u"z"_s;
    EXPECT_EQ(rows(MemberSalesDetail::Search(r), u"amount"_s), u"10,20,-20"_s);
    // With no text, the categories alone restrict by goods class: 美发 and 烫发 together take all four
    // lines, 烫发 alone only B's line.
    r.categories = {u"美发"_s, u"烫发"_s};
    r.text.clear();
    QStringList goods = rows(MemberSalesDetail::Search(r), u"goods"_s).split(u',');
    // Sorted because the check is on which goods appear, not on their order.
    goods.sort();
    EXPECT_EQ(goods, (QStringList{u"洗发"_s, u"洗发"_s, u"洗发"_s, u"烫发"_s}));
    r.categories = {u"烫发"_s};
    EXPECT_EQ(rows(MemberSalesDetail::Search(r), u"card"_s), u"B"_s);

    // A member deleted since: an empty search box lists the lines in every mode; a text does not.
    r.categories.clear();
    db.exec(u"delete from t_member where memberid=2"_s);
    // With an empty search box, every mode still returns all four lines over both days, B's
    // included.
    for (int mode = 0; mode < MemberSalesDetail::ModeCaptions().size(); ++mode) {
        r.mode = mode;
        EXPECT_EQ(rows(MemberSalesDetail::Search(r), u"amount"_s).split(u',').size(), 4) << mode;
    }
    r.mode = 3;
    // A text search goes through the member row, so B's line drops out and only A's three lines
    // remain.
    r.text = u"138"_s;
    EXPECT_EQ(rows(MemberSalesDetail::Search(r), u"amount"_s), u"10,20,-20"_s);

    // An unknown mobile number exactly: no row, zero totals.
    r.mode = 3;
    r.fuzzy = false;
    r.text = u"13900000000"_s;
    const SqlStatement none = MemberSalesDetail::Search(r);
    EXPECT_EQ(rows(none, u"amount"_s), QString());
    // Totals over a statement with no rows give a count of zero and a sum of zero for every
    // column.
    const GridTotals totals = GridQuery(MemberSalesDetail::Columns(), {}).totals(db, none);
    EXPECT_EQ(totals.count, 0);
    for (double s : totals.sums)
        EXPECT_EQ(s, 0);
}
