/*
 * Tests the retail statistics windows, which are created by name through the window registry as
 * Tt_ls_tj instances. The fixture adds three items, three users and six bills over 9 to 11 March
 * 2026, with 9 March totalling 175, 10 March netting to 0 and 11 March at 56, so March totals 231.
 * Each test reads row counts and footers after opening and after searching March, checks
 * drill-downs that open Tt_sale_ls_detail once the session user has been granted the detail right,
 * and checks the chart drawn beside the grid.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "builders.h"
#include "modal.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/context/appcontext.h"
#include "ui/context/windowregistry.h"
#include "ui/reports/f_ls_tj.h"
#include "ui/reports/f_sale_ls_detail.h"
#include "ui/reports/statschart.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/periodbar.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = mv::test::ScriptedPrompt::Kind;

namespace {

// The fixture clock runs at 18:00 on this day, and bill 6 falls on it.
const QDate kToday(2026, 3, 11);

// Midnight of a March day, used as bill times.
QDateTime Day(int day)
{
    return QDateTime(QDate(2026, 3, day), QTime(0, 0));
}

struct RetailStatsWindows : test::WindowFixture
{
    RetailStatsWindows()
        : WindowFixture(QDateTime(kToday, QTime(18, 0)))
    {}

    void SetUp() override
    {
        Db &db = ctx.db();
        // User 7 is the session user grant() gives rights to; it is not among users 11 to 13.
        ctx.session() = Session{7, u"张三"_s, home.dataFile()};
        // The detail window is registered separately so the drill-downs can open it.
        RegisterRetailStatsWindows(ctx.windows());
        RegisterWindow<Tt_sale_ls_detail>(ctx.windows(), u"Tt_sale_ls_detail"_s);
        test::AddItem(db, {1, u"洗剪吹"_s, u"xjc"_s, u"美发"_s, u"690001"_s, {}, 30});
        test::AddItem(db, {2, u"烫发"_s, u"tf"_s, u"烫染"_s, u"690002"_s, {}, 50});
        test::AddItem(db, {3, u"护理"_s, u"hl"_s, u"护理"_s, u"690003"_s, {}, 80});
        // Users 11 to 13, with the same number bound to userid and userbh.
        for (const auto &[id, name] : {std::pair{11, u"张三"_s}, {12, u"李四"_s}, {13, u"王五"_s}})
            Query(db, u"insert into t_user_info(userid, userbh, name) values(:a, :a, :b)"_s)
                .bind(u"a"_s, id)
                .bind(u"b"_s, name)
                .exec();
        // 9 March: both cashiers sell; cashier 11 takes item 1 back.
        test::AddBill(db, 1, u"零售出库"_s, Day(9), 11, {{1, 1, 30}, {2, 2, 50, 0, 13}});
        test::AddBill(db, 2, u"零售退回"_s, Day(9), 11, {{1, -1, 35}});
        // With this bill, 9 March totals 30 + 2×50 − 35 + 80 = 175, the figure the daily
        // drill-down and chart expect.
        test::AddBill(db, 3, u"零售出库"_s, Day(9), 12, {{3, 1, 80}});
        // 10 March: a sale and its return cancel.
        test::AddBill(db, 4, u"零售出库"_s, Day(10), 12, {{3, 1, 80}});
        // 10 March nets to 0; with today's 2×28 = 56, March totals 231, the amount most summaries
        // expect.
        test::AddBill(db, 5, u"零售退回"_s, Day(10), 12, {{3, -1, 80}});
        // Today.
        test::AddBill(db, 6, u"零售出库"_s, Day(11), 12, {{1, 2, 28}});
    }

    void grant(const QString &right)
    {
        Query(ctx.db(), u"insert into t_user_qx (userid, qxmc) values (7, :q)"_s)
            .bind(u"q"_s, right)
            .exec();
    }

    std::unique_ptr<Tt_ls_tj> open(const QString &window)
    {
        // The registry returns a QDialog; a window of another type gives nullptr, and otherwise
        // ownership moves to a typed pointer before showing it.
        std::unique_ptr<QDialog> w = ctx.windows().create(window, ctx, {}, nullptr);
        auto *stats = qobject_cast<Tt_ls_tj *>(w.get());
        if (!stats)
            return {};
        w.release();
        std::unique_ptr<Tt_ls_tj> owned(stats);
        owned->show();
        return owned;
    }

    // "起止时间" set to March by the keyboard-free route, then "查询" pressed with the keyboard.
    void searchMarch(Tt_ls_tj &w)
    {
        w.setPeriod(DayPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31)));
        auto *search = w.findChild<QPushButton *>(u"btn8"_s);
        search->setFocus();
        // Space on the focused button clicks it.
        QTest::keyClick(search, Qt::Key_Space);
    }

    // Enter on a grid row: the drill-down.
    void activate(Tt_ls_tj &w, int row)
    {
        w.grid()->setCurrentRow(row);
        // Return on the grid view triggers the row's drill-down.
        QTest::keyClick(w.grid()->view(), Qt::Key_Return);
    }
};

TEST_F(RetailStatsWindows, EachSummaryOpensOnItsPeriodAndSearches)
{
    const struct
    {
        QString window;
        QString title;
        // Rows in the period set at opening; every window's period ends today.
        int atOpening;
        int inMarch;
        QString amountField;
        QString marchAmount;
    } cases[] = {
        {u"Tt_sale_ls_hz"_s, u"零售出库排行"_s, 1, 3, u"je"_s, u"231.00"_s},
        {u"Tt_sy_detail"_s, u"收银员汇总"_s, 1, 2, u"cgje"_s, u"231.00"_s},
        {u"Tt_cx_detail"_s, u"促销员汇总"_s, 0, 1, u"cgje"_s, u"100.00"_s},
        // The last seven days; 10 March nets to nothing and is left out.
        {u"Tt_rxs_ls_detail"_s, u"零售日汇总"_s, 2, 2, u"xsje"_s, u"231.00"_s},
        // Takings keep the day that nets to nothing.
        {u"Tt_sy_rhz"_s, u"收银日汇总"_s, 1, 3, u"xsje"_s, u"231.00"_s},
        {u"Tt_syy_hz"_s, u"收银员收银汇总"_s, 1, 2, u"xsje"_s, u"231.00"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        auto w = open(c.window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), c.window);
        EXPECT_EQ(w->windowTitle(), c.title);
        EXPECT_EQ(w->grid()->rowCount(), c.atOpening);
        EXPECT_EQ(w->period().end.date(), kToday);
        searchMarch(*w);
        EXPECT_EQ(w->grid()->rowCount(), c.inMarch);
        // The spec names the column whose footer shows the record count as "记录:n".
        const QString countField = w->spec().countColumn;
        EXPECT_EQ(w->grid()->footerText(countField), u"记录:%1"_s.arg(c.inMarch));
        EXPECT_EQ(w->grid()->footerText(c.amountField), c.marchAmount);
    }
}

TEST_F(RetailStatsWindows, OpeningDetails)
{
    auto days = open(u"Tt_rxs_ls_detail"_s);
    // Seven days ending today: 5 to 11 March.
    EXPECT_EQ(days->period().start.date(), kToday.addDays(-6));
    EXPECT_EQ(days->grid()->view()->toolTip(), u"双击查看当天的零售明细"_s);

    auto takings = open(u"Tt_sy_rhz"_s);
    EXPECT_EQ(takings->focusWidget(), takings->findChild<QPushButton *>(u"btn8"_s));
    EXPECT_EQ(takings->grid()->view()->toolTip(), u"双击查看单据明细"_s);
    // Point and count columns sum as whole numbers.
    EXPECT_EQ(takings->grid()->footerText(u"kdhj"_s), u"0"_s);

    // An empty period: no rows, zero totals.
    takings->setPeriod(DayPeriod(QDate(2026, 4, 1), QDate(2026, 4, 30)));
    takings->search();
    EXPECT_EQ(takings->grid()->rowCount(), 0);
    // fsrq is this window's count column.
    EXPECT_EQ(takings->grid()->footerText(u"fsrq"_s), u"记录:0"_s);
    EXPECT_EQ(takings->grid()->footerText(u"xsss"_s), u"0.00"_s);
}

TEST_F(RetailStatsWindows, DrillDownsOpenTheLinesOfTheRow)
{
    // Without the detail's right: the ranking's own wording, nothing opens.
    auto ranking = open(u"Tt_sale_ls_hz"_s);
    // User 7 has no rights yet, so the drill-down only shows this prompt.
    prompt->expect(Kind::Info, u"提示"_s, u"您没有[零售出库明细]权限，请联系系统管理赋予权限"_s);
    activate(*ranking, 0);
    EXPECT_TRUE(prompt->done());
    grant(u"零售出库明细"_s);

    // Per-cashier takings: that cashier over the summary's period.
    auto perCashier = open(u"Tt_syy_hz"_s);
    searchMarch(*perCashier);
    // Row 1 is cashier 12, whose lines are in bills 3 to 6.
    ASSERT_EQ(perCashier->grid()->value(1, u"userid"_s).toInt(), 12);
    bool opened = false;
    test::AnswerNextModal<Tt_sale_ls_detail>([&](Tt_sale_ls_detail *detail) {
        opened = true;
        EXPECT_EQ(detail->mode(), int(SaleLineDetail::Opening::TakingsCashier));
        EXPECT_EQ(detail->period().start.date(), QDate(2026, 3, 1));
        EXPECT_EQ(detail->grid()->rowCount(), 4); // bills 3, 4, 5 and 6
        for (int r = 0; r < detail->grid()->rowCount(); ++r)
            EXPECT_NE(detail->grid()->value(r, u"bseqid"_s).toInt(), 1);
    });
    activate(*perCashier, 1);
    EXPECT_TRUE(opened);

    // Daily takings: every line of the day, of every cashier.
    auto takings = open(u"Tt_sy_rhz"_s);
    searchMarch(*takings);
    ASSERT_EQ(takings->grid()->value(0, u"fsrq"_s).toString(), u"2026-03-09 00:00:00"_s);
    opened = false;
    test::AnswerNextModal<Tt_sale_ls_detail>([&](Tt_sale_ls_detail *detail) {
        opened = true;
        EXPECT_EQ(detail->mode(), int(SaleLineDetail::Opening::TakingsDay));
        EXPECT_EQ(detail->period().start.date(), QDate(2026, 3, 9));
        EXPECT_EQ(detail->period().end.date(), QDate(2026, 3, 9));
        EXPECT_EQ(detail->grid()->rowCount(), 4); // bills 1 (two lines), 2 and 3
        EXPECT_EQ(detail->grid()->footerText(u"amount"_s), u"175.00"_s);
    });
    activate(*takings, 0);
    EXPECT_TRUE(opened);

    // The ranking: that item over the period.
    searchMarch(*ranking);
    opened = false;
    test::AnswerNextModal<Tt_sale_ls_detail>([&](Tt_sale_ls_detail *detail) {
        opened = true;
        EXPECT_EQ(detail->mode(), int(SaleLineDetail::Opening::Item));
        EXPECT_EQ(detail->grid()->rowCount(), 3);
        // Row 0's item has lines in bills 1, 2 and 6: 30 − 35 + 2×28 = 51.
        EXPECT_EQ(detail->grid()->footerText(u"amount"_s), u"51.00"_s);
    });
    activate(*ranking, 0);
    EXPECT_TRUE(opened);
}

TEST_F(RetailStatsWindows, TheChartShowsTheGridsFiguresAndCanBeHidden)
{
    auto days = open(u"Tt_rxs_ls_detail"_s);
    searchMarch(*days);
    StatsChart *chart = days->chart();
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->isVisible());
    const QList<double> drawn = chart->drawnValues();
    // One value per grid row, each equal to that row's xsje.
    ASSERT_EQ(drawn.size(), days->grid()->rowCount());
    for (int r = 0; r < days->grid()->rowCount(); ++r)
        EXPECT_DOUBLE_EQ(drawn.at(r), days->grid()->value(r, u"xsje"_s).toDouble());

    // Sorting the grid leaves the days in their order.
    days->grid()->sortBy(u"xsje"_s, Qt::DescendingOrder);
    // Sorting only reorders the grid: 9 March, at 175, stays the first bar.
    EXPECT_DOUBLE_EQ(chart->drawnValues().at(0), 175);
    EXPECT_EQ(chart->data().bars.at(0).label, u"03-09"_s);

    // Printed and exported with the rows while shown.
    EXPECT_TRUE(days->tableData().picture.startsWith("\x89PNG"));

    // "图表" hides it; the choice is remembered for the next opening.
    auto *button = days->findChild<QToolButton *>(u"btnChart"_s);
    ASSERT_NE(button, nullptr);
    button->setFocus();
    // Space clicks the tool button, hiding the chart and dropping the picture.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_FALSE(chart->isVisible());
    EXPECT_TRUE(days->tableData().picture.isEmpty());
    days.reset();
    auto again = open(u"Tt_rxs_ls_detail"_s);
    // The hidden state is kept for this window only; the daily takings window still shows its
    // chart.
    EXPECT_FALSE(again->chart()->isVisible());
    EXPECT_TRUE(open(u"Tt_sy_rhz"_s)->chart()->isVisible());

    // The ranking charts its best sellers by amount.
    auto ranking = open(u"Tt_sale_ls_hz"_s);
    searchMarch(*ranking);
    // Bars are ordered by amount: 烫发 at 100, 护理 at 80 + 80 − 80 = 80, then 洗剪吹 at 51.
    const auto &bars = ranking->chart()->data().bars;
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars.at(0).label, u"烫发"_s);
    EXPECT_DOUBLE_EQ(bars.at(0).value, 100);
    EXPECT_EQ(bars.at(1).label, u"护理"_s);
    // The promoter summary has no chart.
    EXPECT_EQ(open(u"Tt_sy_detail"_s)->chart(), nullptr);
}

} // namespace
