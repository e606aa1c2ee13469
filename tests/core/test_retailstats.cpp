/*
 * Tests the RetailStats report statements against each engine, along with ChartOf, which turns
 * grid rows into chart bars. The fixture seeds three items, three users and six bills over three
 * days. Rows then runs Statement(report, period) and keys each result row by its first column, so
 * a test can check which groups appear and the figures in named fields. Other cases cover net
 * figures after returns, amounts that cancel in floating point, an empty period, and query plans
 * on the file engine.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "builders.h"
#include "core/data/db.h"
#include "core/reports/retailstats.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;
using namespace mv::RetailStats;

namespace {

// Midnight of the given day in March of the test year.
QDateTime Day(int day)
{
    return QDateTime(QDate(2026, 3, day), QTime(0, 0));
}

class RetailStatsTest : public test::EngineTest
{
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        // The base SetUp may skip this engine, and then db must not be touched.
        if (IsSkipped())
            return;
        test::AddItem(db, {1, u"洗剪吹"_s, u"xjc"_s, u"美发"_s, u"690001"_s, u""_s, 30});
        test::AddItem(db, {2, u"烫发"_s, u"tf"_s, u"烫染"_s, u"690002"_s, u""_s, 50});
        test::AddItem(db, {3, u"护理"_s, u"hl"_s, u"护理"_s, u"690003"_s, u""_s, 80});
        // Users 11 and 12 act as cashiers and 13 as a guide; userid and userbh share the same
        // value.
        for (const auto &[id, name] : {std::pair{11, u"张三"_s}, {12, u"李四"_s}, {13, u"王五"_s}})
            Query(db, u"insert into t_user_info(userid, userbh, name) values(:a, :a, :b)"_s)
                .bind(u"a"_s, id)
                .bind(u"b"_s, name)
                .exec();

        // 9 March: cashier 11 sells items 1 and 2 (item 2 through guide 13), then takes item 1
        // back at a higher price than it was ever sold for.
        test::AddBill(db, 1, u"零售出库"_s, Day(9), 11, {{1, 1, 30}, {2, 2, 50, 0, 13, 4}});
        test::AddBill(db, 2, u"零售退回"_s, Day(9), 11, {{1, -1, 35}});
        // 10 March: cashier 12 sells item 3 and takes it back: the day's amount cancels.
        test::AddBill(db, 3, u"零售出库"_s, Day(10), 12, {{3, 1, 80}});
        test::AddBill(db, 4, u"零售退回"_s, Day(10), 12, {{3, -1, 80}});
        // 11 March: cashier 12 sells item 1 cheaper; a recharge the reports do not count.
        test::AddBill(db, 5, u"零售出库"_s, Day(11), 12, {{1, 2, 28}});
        // This recharge bill must appear in none of the reports.
        test::AddBill(db, 6, u"会员充值"_s, Day(11), 12, {{1, 1, 500}});
        // Cost 60 % of the amount: the margin is 40 %.
        Query(db, u"update t_bill_detail set cb = amount * 0.6, ml = amount * 0.4"_s).exec();
        // Only sale bills get a cash amount, one ticket and points. Returns add nothing to these
        // header fields, which is why the takings keep day 10's 80 of cash.
        Query(db,
              u"update t_bill_header set xjje = amount, kdsl = 1, jfjs = 3, jfamount = 1.5 "
              "where ywlx = '零售出库'"_s)
            .exec();
    }

    // The rows of a report, keyed by the first column's text, each with the named fields.
    QMap<QString, QVariantList> Rows(Report report, const Period &period, const QStringList &fields)
    {
        // QMap keeps keys in ascending text order, which the expected key lists follow; a later
        // row with the same first column would replace the earlier one.
        QMap<QString, QVariantList> rows;
        Query q(db, Statement(report, period));
        q.exec();
        while (q.next()) {
            QVariantList values;
            for (const QString &f : fields)
                values << q.raw().value(f);
            rows.insert(q.raw().value(0).toString(), values);
        }
        return rows;
    }

    // The whole month, which covers every seeded bill.
    const Period march = DayPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
};
INSTANTIATE_TEST_SUITE_P(Engines, RetailStatsTest, test::AllEngines(), test::EngineName);

TEST_P(RetailStatsTest, EveryReportListsTheRetailGroupsOfThePeriod)
{
    const struct
    {
        Report report;
        QStringList keys;
    } cases[] = {
        // Item 3 sold and returned sums to nothing: left out.
        {Report::Ranking, {u"1"_s, u"2"_s}},
        {Report::Cashiers, {u"11"_s, u"12"_s}},
        {Report::Salespeople, {u"13"_s}},
        // 10 March cancels to zero: left out of the line summary ...
        {Report::Days, {u"2026-03-09 00:00:00"_s, u"2026-03-11 00:00:00"_s}},
        // ... and kept in the takings.
        {Report::DailyTakings,
         {u"2026-03-09 00:00:00"_s, u"2026-03-10 00:00:00"_s, u"2026-03-11 00:00:00"_s}},
        {Report::CashierTakings, {u"11"_s, u"12"_s}},
    };
    // The report's title is streamed so the failing report is named.
    for (const auto &c : cases)
        EXPECT_EQ(Rows(c.report, march, {}).keys(), c.keys) << Of(c.report).title.toStdString();
}

TEST_P(RetailStatsTest, FiguresAreNetOfReturns)
{
    // Item 1: 1 x 30 - 1 x 35 + 2 x 28 = 51; its prices 28 to 35, the returned line's included.
    const auto items = Rows(
        Report::Ranking,
        march,
        {u"goods"_s, u"sl"_s, u"je"_s, u"xsml"_s, u"xsmll"_s, u"zdjj"_s, u"zgjj"_s, u"xsjj"_s});
    const QVariantList item1 = items.value(u"1"_s);
    ASSERT_EQ(item1.size(), 8);
    EXPECT_EQ(item1.at(0).toString(), u"洗剪吹"_s);
    EXPECT_DOUBLE_EQ(item1.at(1).toDouble(), 2);
    EXPECT_DOUBLE_EQ(item1.at(2).toDouble(), 51);
    EXPECT_NEAR(item1.at(3).toDouble(), 20.4, 1e-9);
    EXPECT_NEAR(item1.at(4).toDouble(), 40, 1e-9);
    EXPECT_DOUBLE_EQ(item1.at(5).toDouble(), 28);
    EXPECT_DOUBLE_EQ(item1.at(6).toDouble(), 35);
    EXPECT_DOUBLE_EQ(items.value(u"2"_s).at(7).toDouble(), 4);

    // Cashier 11 sold 30+2x50 = 130 and took back 35, for 95 net, at the 40 % margin rate.
    const auto cashiers = Rows(Report::Cashiers, march, {u"name"_s, u"cgje"_s, u"xsmll"_s});
    EXPECT_EQ(cashiers.value(u"11"_s), (QVariantList{u"张三"_s, 95.0, 40.0}));
    // The guide is credited only with item 2's line: 2 units for 100.
    const auto guides = Rows(Report::Salespeople, march, {u"name"_s, u"cgsl"_s, u"cgje"_s});
    EXPECT_EQ(guides.value(u"13"_s), (QVariantList{u"王五"_s, 2.0, 100.0}));

    // On day 9 the net is 95 and the cost is 95x0.6 = 57.
    const auto days = Rows(Report::Days, march, {u"xsje"_s, u"xscb"_s});
    EXPECT_DOUBLE_EQ(days.value(u"2026-03-09 00:00:00"_s).at(0).toDouble(), 95);
    EXPECT_NEAR(days.value(u"2026-03-09 00:00:00"_s).at(1).toDouble(), 57, 1e-9);

    const auto takings =
        Rows(Report::DailyTakings, march, {u"xsje"_s, u"xsxj"_s, u"kdhj"_s, u"jfhz"_s});
    // On day 10 the net sales are 0, but the sale bill's cash of 80, its one ticket and its 3
    // points still count.
    EXPECT_EQ(takings.value(u"2026-03-10 00:00:00"_s), (QVariantList{0.0, 80.0, 1, 3}));
    const auto perCashier = Rows(Report::CashierTakings, march, {u"name"_s, u"xsje"_s, u"kdhj"_s});
    // Cashier 12's net is 0 on day 10 plus 2x28 = 56 on day 11, across two sale bills; the
    // recharge adds nothing.
    EXPECT_EQ(perCashier.value(u"12"_s), (QVariantList{u"李四"_s, 56.0, 2}));
}

TEST_P(RetailStatsTest, AmountsThatCancelInBinaryFractionsAreZero)
{
    // 0.1 + 0.2 - 0.3 is not 0 in doubles; the day still nets to nothing.
    test::AddBill(db, 7, u"零售出库"_s, Day(20), 11, {{1, 1, 0.1}, {2, 1, 0.2}});
    test::AddBill(db, 8, u"零售退回"_s, Day(20), 11, {{3, -1, 0.3}});
    EXPECT_FALSE(Rows(Report::Days, march, {}).contains(u"2026-03-20 00:00:00"_s));
}

TEST_P(RetailStatsTest, AnEmptyPeriodHasNoRows)
{
    // No bills fall in April, so every report, across all of All(), is empty.
    const Period april = DayPeriod(QDate(2026, 4, 1), QDate(2026, 4, 30));
    for (const Definition &d : All())
        EXPECT_TRUE(Rows(d.report, april, {}).isEmpty()) << d.title.toStdString();
}

TEST_P(RetailStatsTest, PlansSearchIndexesForADayAndAMonth)
{
    // Only the file engine's plans are checked.
    if (db.isServer())
        GTEST_SKIP() << "the server plans by its own statistics; the data file's plans are checked";
    for (const Period &period : {DayPeriod(QDate(2026, 3, 9), QDate(2026, 3, 9)),
                                 DayPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31))})
        for (const Definition &d : All()) {
            const SqlStatement st = Statement(d.report, period);
            // The statement's own binds are applied, so the plan matches the real query. No plan
            // step may scan a t_bill table in full, for either a one-day or a one-month period.
            Query q(db, u"explain query plan "_s + st.sql);
            for (const auto &[name, value] : st.binds)
                q.bind(name, value);
            q.exec();
            while (q.next()) {
                const QString detail = q.text(u"detail"_s);
                EXPECT_FALSE(detail.startsWith(u"SCAN t_bill"_s))
                    << d.title.toStdString() << ": " << detail.toStdString();
            }
        }
}

// ChartOf needs no database. For Days, each bar's value is taken from the third column, the
// amount.
TEST(RetailStatsChart, DaysByDayOrByMonthAndTheTopItems)
{
    const Definition &days = Of(Report::Days);
    // Rows as the grid holds them: fsrq, xssl, xsje, ...
    QList<QVariantList> rows;
    rows << QVariantList{u"2026-03-09 00:00:00"_s, 1, 95.0}
         << QVariantList{u"2026-03-11 00:00:00"_s, 2, 56.0};
    ChartData chart = ChartOf(days, rows);
    ASSERT_EQ(chart.bars.size(), 2);
    EXPECT_EQ(chart.axisTitle, u"日期"_s);
    EXPECT_EQ(chart.bars.at(0).label, u"03-09"_s);
    EXPECT_DOUBLE_EQ(chart.bars.at(1).value, 56);

    // Over more than two months the bars are months.
    rows << QVariantList{u"2026-05-20 00:00:00"_s, 1, 10.0}
         << QVariantList{u"2026-05-21 00:00:00"_s, 1, 5.0};
    chart = ChartOf(days, rows);
    ASSERT_EQ(chart.bars.size(), 2);
    EXPECT_EQ(chart.axisTitle, u"月份"_s);
    EXPECT_EQ(chart.bars.at(0).label, u"2026-03"_s);
    EXPECT_DOUBLE_EQ(chart.bars.at(0).value, 151);
    EXPECT_DOUBLE_EQ(chart.bars.at(1).value, 15);

    // The ranking: the ten largest amounts, largest first; an item without a name by its code.
    const Definition &ranking = Of(Report::Ranking);
    QList<QVariantList> items;
    // The columns are code, name, three empty fields, quantity 1 and amount i x 10. Item 12 has no
    // name, so its bar is labelled by its code.
    for (int i = 1; i <= 12; ++i)
        items << QVariantList{i, i == 12 ? QString() : u"项目%1"_s.arg(i), {}, {}, {}, 1, i * 10.0};
    chart = ChartOf(ranking, items);
    ASSERT_EQ(chart.bars.size(), kTopItems);
    // Sorted by amount, largest first, and cut to kTopItems: item 12 (120) leads and item 3 closes
    // the list, so items 1 and 2 drop out.
    EXPECT_EQ(chart.bars.first().label, u"12"_s);
    EXPECT_DOUBLE_EQ(chart.bars.first().value, 120);
    EXPECT_EQ(chart.bars.last().label, u"项目3"_s);
}

} // namespace
