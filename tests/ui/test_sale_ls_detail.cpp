/*
 * Drives the retail sale-line detail report window against a small fixed database with the clock
 * set to the evening of kToday. The database holds three categories in a tree, three items and
 * three bills. Each test opens the window through open(), which applies a WindowOpening before
 * showing it. It then checks grid row counts and footers after changing the period, the search
 * text, the category or the drill-down opening.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "builders.h"
#include "clicks.h"
#include "core/reports/saledetail.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/context/appcontext.h"
#include "ui/reports/f_sale_ls_detail.h"
#include "ui/widgets/categorytree.h"
#include "ui/widgets/datagrid.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// The frozen clock's day: bills 1 and 2 fall on it and bill 3 on the day before.
const QDate kToday(2026, 3, 9);

struct SaleDetailFixture : test::WindowFixture
{
    SaleDetailFixture()
        : WindowFixture(QDateTime(kToday, QTime(18, 0)))
    {}

    void SetUp() override
    {
        Db &db = ctx.db();
        test::AddGoodsClass(db, u"美发"_s, u"全部"_s);
        test::AddGoodsClass(db, u"烫染"_s, u"美发"_s);
        test::AddGoodsClass(db, u"护理"_s, u"全部"_s);
        test::AddItem(db, {1, u"洗剪吹"_s, u"xjc"_s, u"美发"_s, u"690001"_s, {}, 30});
        test::AddItem(db, {2, u"烫发"_s, u"tf"_s, u"烫染"_s, u"690002"_s, {}, 200});
        test::AddItem(db, {3, u"护理"_s, u"hl"_s, u"护理"_s, u"690003"_s, {}, 80});
        const QDateTime at(kToday, QTime(10, 0));
        // Today's sale and return plus yesterday's sale give 3 lines today and 4 over both days,
        // all entered by user 1.
        test::AddBill(db, 1, u"零售出库"_s, at, 1, {{1, 1, 30}, {2, 1, 200, 0, 0, 20}});
        test::AddBill(db, 2, u"零售退回"_s, at, 1, {{1, -1, 30}});
        test::AddBill(db, 3, u"零售出库"_s, at.addDays(-1), 1, {{3, 2, 80}});
    }

    std::unique_ptr<Tt_sale_ls_detail>
    open(const WindowOpening &opening = SaleLineDetail::Opening::MainWindow)
    {
        auto w = std::make_unique<Tt_sale_ls_detail>(ctx, opening.mode);
        w->setOpening(opening);
        w->show();
        return w;
    }
};

TEST_F(SaleDetailFixture, OpensOnTodayWithFooterAndIsRegistered)
{
    auto w = open();
    EXPECT_EQ(w->grid()->rowCount(), 3);
    EXPECT_EQ(w->grid()->footerText(u"goods"_s), u"记录:3"_s);
    // The amount footer is 30 + 200 from the sale minus 30 from the return, and the quantities 1 +
    // 1 - 1 give the total footer of 1.00.
    EXPECT_EQ(w->grid()->footerText(u"amount"_s), u"200.00"_s); // the return nets out
    EXPECT_EQ(w->grid()->footerText(u"total"_s), u"1.00"_s);
    EXPECT_EQ(w->grid()->footerText(u"jjtc"_s), u"20.00"_s);
}

TEST_F(SaleDetailFixture, SearchAndCategories)
{
    auto w = open();
    w->setPeriod(DayPeriod(kToday.addDays(-1), kToday));
    QLineEdit *box = w->searchStrip()->textBox();
    QTest::keyClicks(box, u"xj"_s);
    QTest::keyClick(box, Qt::Key_Return);
    // "xj" matches only item 1's code xjc, and both its sale line and its return line fall in the
    // two-day period.
    EXPECT_EQ(w->grid()->rowCount(), 2);

    // A category covers the categories below it; "全部" is unrestricted.
    box->clear();
    CategoryTree *tree = w->categoryTree();
    ASSERT_NE(tree, nullptr);
    test::ClickItem(tree, tree->findNode(u"美发"_s));
    // 美发 takes item 1's two lines plus item 2's line, because 烫染 sits beneath it.
    EXPECT_EQ(w->grid()->rowCount(), 3);
    test::ClickItem(tree, tree->findNode(u"烫染"_s));
    EXPECT_EQ(w->grid()->rowCount(), 1);
    test::ClickItem(tree, tree->findNode(u"全部"_s));
    // 全部 lifts the filter and leaves all four lines of the two days.
    EXPECT_EQ(w->grid()->rowCount(), 4);
}

TEST_F(SaleDetailFixture, DrillDownOpensOnTheOpenersRow)
{
    // An opener showing one row per item, as the ranking does.
    struct Ranking : QueryWindow
    {
        explicit Ranking(AppContext &ctx)
            : QueryWindow(ctx, Spec(), 1)
        {}
        static QueryWindowSpec Spec()
        {
            QueryWindowSpec spec;
            spec.title = u"零售出库排行"_s;
            spec.columns = {
                {u"goodsid"_s, u"代号"_s}, {u"fsrq"_s, u"日期"_s}, {u"userid"_s, u"ID"_s}};
            return spec;
        }
        // Selects item 1's earliest line in the period, which is today's sale, so the opener shows
        // exactly one row.
        SqlStatement buildSql(const QuerySearch &s) override
        {
            SqlStatement st;
            st.sql = u"select goodsid, fsrq, userid from t_detail_detail where fsrq between :a "
                     "and :b and goodsid=1 order by fsrq limit 1"_s;
            return st.bind(u"a"_s, s.period.start).bind(u"b"_s, s.period.end);
        }
    } opener(ctx);
    opener.show();
    opener.setPeriod(DayPeriod(kToday.addDays(-1), kToday));
    opener.search();
    ASSERT_EQ(opener.grid()->rowCount(), 1);
    // The three openings below take goodsid, fsrq and userid from this row.
    opener.grid()->setCurrentRow(0); // the row a double click would make current

    using O = SaleLineDetail::Opening;
    auto item = open(opener.openingOf(O::Item, {}, u"goodsid"_s));
    // Item 1's sale and return lines, over the opener's period starting yesterday.
    EXPECT_EQ(item->grid()->rowCount(), 2);
    EXPECT_EQ(item->period().start.date(), kToday.addDays(-1));
    auto day = open(opener.openingOf(O::Day, {}, u"fsrq"_s));
    EXPECT_EQ(day->grid()->rowCount(), 3);
    EXPECT_EQ(day->period().start.date(), kToday); // the row's day, not the opener's period
    auto cashier = open(opener.openingOf(O::Cashier, {}, u"userid"_s));
    // User 1 entered every bill, so all four lines over the opener's two days appear.
    EXPECT_EQ(cashier->grid()->rowCount(), 4);
    // A drill-down kind without the row's value shows the day's lines.
    auto bare = open(O::Cashier);
    // With no value for the Cashier kind, the window shows today's three lines.
    EXPECT_EQ(bare->grid()->rowCount(), 3);
}

} // namespace
