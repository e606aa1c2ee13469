/*
 * Checks the retail line detail report's statements on each database engine against four bills: a
 * sale, a return an hour later, a sale the next day, and a non-retail bill that must never show.
 * Each statement from SaleLineDetail is run through small helpers that turn it into sorted line
 * keys, into the footer's count and sums, or into the plan's scan steps. A row statement and its
 * separate totals statement are compared each time, so the footer cannot drift from the grid it
 * sums.
 */
#include <gtest/gtest.h>

#include "builders.h"
#include "core/data/db.h"
#include "core/reports/gridquery.h"
#include "core/reports/saledetail.h"
#include "core/usererror.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

class SaleLineDetailTest : public test::EngineTest
{
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        // When the engine is unavailable the base setup has already skipped the test and there is
        // no database to seed.
        if (IsSkipped())
            return;
        test::AddItem(db, {1, u"洗剪吹"_s, u"xjc"_s, u"美发"_s, u"690001"_s, u"A1"_s, 30});
        // Item 2 has an empty own code and a name holding a percent sign, and item 3's name holds
        // an underscore, so both LIKE wildcards and the empty exact search can be tried.
        test::AddItem(db, {2, u"烫发100%"_s, u"tf100%"_s, u"烫染"_s, u"690002"_s, u""_s, 200});
        test::AddItem(db, {3, u"护理_套餐"_s, u"hltc"_s, u"护理"_s, u"690003"_s, u"A3"_s, 80});
        const QDateTime day(QDate(2026, 3, 9), QTime(10, 0));
        // Bill 1 on 9 March at 10:00 sells one of item 1 at 30 and one of item 2 at 200; bill 2
        // takes one of item 1 back an hour later.
        test::AddBill(db, 1, u"零售出库"_s, day, 1, {{1, 1, 30}, {2, 1, 200}});
        test::AddBill(db, 2, u"零售退回"_s, day.addSecs(3600), 1, {{1, -1, 30}});
        // Bill 3 falls on 10 March under cashier 2, and its line's last field, 5, is what the
        // Salesperson opening matches below.
        test::AddBill(db, 3, u"零售出库"_s, day.addDays(1), 2, {{3, 2, 80, 0, 5}});
        test::AddBill(db, 4, u"会员充值"_s, day, 1, {{1, 1, 30}}); // not retail
    }

    // Each row becomes bill number times ten plus item id, so bill 1's line of item 2 is 12; the
    // key stays unique only while item ids are below ten.
    QList<qint64> Lines(const SqlStatement &st)
    {
        QList<qint64> ids;
        Query q(db, st);
        q.exec();
        while (q.next())
            ids << q.integer(u"bseqid"_s) * 10 + q.integer(u"goodsid"_s);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Count and sums of a statement's lines, as the footer shows them.
    QList<double> Footer(const SqlStatement &st)
    {
        // Wrapping the statement as a subquery sums exactly the rows it returns, and its binds
        // must be applied again because the query text is new.
        Query q(db,
                u"select count(*), sum(total), sum(amount), sum(jjtc) from ("_s + st.sql
                    + u") q"_s);
        for (const auto &[name, value] : st.binds)
            q.bind(name, value);
        q.first();
        return {q.raw().value(0).toDouble(),
                q.raw().value(1).toDouble(),
                q.raw().value(2).toDouble(),
                q.raw().value(3).toDouble()};
    }

    // The plan's lines that read the bill lines without an index.
    QStringList Scans(const SqlStatement &st)
    {
        Query q(db, u"explain query plan "_s + st.sql);
        for (const auto &[name, value] : st.binds)
            q.bind(name, value);
        q.exec();
        QStringList scans;
        while (q.next()) {
            const QString detail = q.text(u"detail"_s);
            // A constant-row scan reads no table, so only scans of real tables are kept.
            if (detail.startsWith(u"SCAN"_s) && !detail.contains(u"CONSTANT ROW"_s))
                scans << detail;
        }
        return scans;
    }

    SearchRequest Request(int mode, const QString &text, bool fuzzy = true)
    {
        SearchRequest r;
        // March 2026 holds every bill, so only the mode, the text and fuzziness decide which lines
        // come back.
        r.period = DayPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        r.mode = mode;
        r.text = text;
        r.fuzzy = fuzzy;
        return r;
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, SaleLineDetailTest, test::AllEngines(), test::EngineName);

TEST_P(SaleLineDetailTest, SearchModes)
{
    // Each case gives the mode, the typed text, fuzzy or exact, and the expected keys; the matches
    // show mode 0 reading the short code xjc, mode 2 the name, mode 3 the 69000 prefix every item
    // shares and mode 4 item 2's empty own code.
    const struct
    {
        int mode;
        const char16_t *text;
        bool fuzzy;
        QList<qint64> lines;
    } cases[] = {
        {0, u"", true, {11, 12, 21, 33}}, // empty fuzzy text: the whole period
        {0, u"", false, {}},              // empty exact text: only empty codes
        {0, u"xj", true, {11, 21}},
        {0, u"xj", false, {}},
        {0, u"xjc", false, {11, 21}},
        {1, u"", true, {11, 12, 21, 33}}, // the id mode without text: everything
        {1, u" 3 ", true, {33}},
        {1, u"3", false, {33}},
        {2, u"100%", true, {12}}, // "%" is a character, not a wildcard
        {2, u"理_", true, {33}},
        {2, u"_", true, {33}},
        {3, u"69000", true, {11, 12, 21, 33}},
        {4, u"", false, {12}}, // exact empty own code
        {4, u"'; drop table t_bill_detail; --", true, {}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const SearchRequest r = Request(c.mode, text, c.fuzzy);
        EXPECT_EQ(Lines(SaleLineDetail::Search(r)), c.lines)
            << c.mode << " '" << text.toStdString() << "' " << c.fuzzy;
        // The footer's own statement reads the bill lines alone and must count the same lines.
        EXPECT_EQ(Footer(SaleLineDetail::SearchTotals(r)), Footer(SaleLineDetail::Search(r)))
            << c.mode << " '" << text.toStdString() << "' " << c.fuzzy;
    }
    // The quoted text in mode 4 was taken as a value: bill 1's two lines plus one line from each
    // other bill still make five.
    EXPECT_EQ(db.scalar(u"select count(*) from t_bill_detail"_s).toInt(), 5);
}

// An item removed from the catalogue after it was sold: its lines stay in the period's detail
// and footer whichever mode the empty search box is in, and a text search cannot find them.
TEST_P(SaleLineDetailTest, LinesOfADeletedItemShowWithAnEmptySearch)
{
    db.exec(u"delete from t_goods_info where goodsid=2"_s);
    const QList<double> whole = Footer(SaleLineDetail::OpeningQuery(
        SaleLineDetail::Opening::MainWindow, Request(0, {}).period, {}));
    ASSERT_EQ(whole.first(), 4.0);
    for (int mode = 0; mode < SaleLineDetail::kModes; ++mode) {
        const SearchRequest r = Request(mode, u"  "_s);
        EXPECT_EQ(Lines(SaleLineDetail::Search(r)), (QList<qint64>{11, 12, 21, 33})) << mode;
        EXPECT_EQ(Footer(SaleLineDetail::SearchTotals(r)), whole) << mode;
    }
    // A name search needs the item's row, so the deleted item's name finds nothing.
    EXPECT_EQ(Lines(SaleLineDetail::Search(Request(2, u"烫发"_s))), QList<qint64>{});
    SearchRequest inCategory = Request(0, {});
    inCategory.categories = {u"美发"_s};
    EXPECT_EQ(Lines(SaleLineDetail::Search(inCategory)), (QList<qint64>{11, 21}));
    EXPECT_EQ(Footer(SaleLineDetail::SearchTotals(inCategory)),
              Footer(SaleLineDetail::Search(inCategory)));
}

TEST_P(SaleLineDetailTest, IdModeRefusesText)
{
    try {
        // Letters in the id mode must throw a UserError that carries a message.
        SaleLineDetail::Search(Request(SaleLineDetail::kIdMode, u"12a"_s));
        FAIL() << "expected a UserError";
    } catch (const UserError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_P(SaleLineDetailTest, CategoriesAndPeriod)
{
    SearchRequest r = Request(0, QString());
    r.categories = {u"烫染"_s, u"护理"_s};
    EXPECT_EQ(Lines(SaleLineDetail::Search(r)), (QList<qint64>{12, 33}));
    EXPECT_EQ(Footer(SaleLineDetail::SearchTotals(r)), (QList<double>{2, 3, 360, 0}));
    r.period = DayPeriod(QDate(2026, 3, 9), QDate(2026, 3, 9));
    EXPECT_EQ(Lines(SaleLineDetail::Search(r)), (QList<qint64>{12}));
    r.period = DayPeriod(QDate(2026, 3, 10), QDate(2026, 3, 9)); // start after end
    // A period whose start is after its end gives no rows, not an error.
    EXPECT_TRUE(Lines(SaleLineDetail::Search(r)).isEmpty());
}

TEST_P(SaleLineDetailTest, OpeningModes)
{
    const Period march = DayPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    const Period today = DayPeriod(QDate(2026, 3, 9), QDate(2026, 3, 9));
    const QDateTime firstBill(QDate(2026, 3, 9), QTime(10, 0));
    using O = SaleLineDetail::Opening;
    // The Day openings take the first bill's time and return only bill 1, not the return an hour
    // later that day; TakingsCashier 1 finds bills 1 and 2, and Cashier 2 finds bill 3.
    const struct
    {
        O mode;
        Period period;
        QVariant value;
        QList<qint64> lines;
    } cases[] = {
        {O::MainWindow, today, {}, {11, 12, 21}},
        {O::Item, march, 1, {11, 21}},
        {O::Day, march, firstBill, {11, 12}},
        {O::TakingsDay, march, firstBill, {11, 12}},
        {O::Cashier, march, 2, {33}},
        {O::TakingsCashier, march, 1, {11, 12, 21}},
        {O::Salesperson, march, 5, {33}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Lines(SaleLineDetail::OpeningQuery(c.mode, c.period, c.value)), c.lines)
            << int(c.mode);
        EXPECT_EQ(Footer(SaleLineDetail::OpeningTotals(c.mode, c.period, c.value)),
                  Footer(SaleLineDetail::OpeningQuery(c.mode, c.period, c.value)))
            << int(c.mode);
    }
}

// Over a day or a month every statement of the window finds its lines through an index: the
// grid's rows (only the shown columns, sorted or not), the footer, and each drill-down.
TEST_P(SaleLineDetailTest, PlansSearchIndexesForADayAndAMonth)
{
    if (db.isServer())
        GTEST_SKIP() << "the server plans by its own statistics; the data file's plans are checked";
    QStringList fields;
    for (const ColumnSpec &c : SaleLineDetail::Columns())
        fields << c.field;
    // The grid's ordered form of each statement, over every column, must keep the same index use
    // as the bare statement.
    const GridQuery grid(SaleLineDetail::Columns(), {});
    const QDateTime day(QDate(2026, 3, 9), QTime(10, 0));
    for (const Period &period : {DayPeriod(QDate(2026, 3, 9), QDate(2026, 3, 9)),
                                 DayPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31))}) {
        QList<SqlStatement> statements;
        using O = SaleLineDetail::Opening;
        for (O mode : {O::MainWindow, O::Item, O::Day, O::Cashier, O::Salesperson}) {
            // Only the Day opening takes a time; every other opening takes the id 1.
            const QVariant value = mode == O::Day ? QVariant(day) : QVariant(1);
            statements << SaleLineDetail::OpeningQuery(mode, period, value)
                       << SaleLineDetail::OpeningTotals(mode, period, value);
        }
        for (int mode = 0; mode < SaleLineDetail::kModes; ++mode) {
            // The id mode refuses letters, so it gets "2", and every other mode gets "x".
            SearchRequest r = Request(mode, mode == SaleLineDetail::kIdMode ? u"2"_s : u"x"_s);
            r.period = period;
            statements << SaleLineDetail::Search(r) << SaleLineDetail::SearchTotals(r);
            // Adding a category must not make the plan fall back to a scan.
            r.categories = {u"烫染"_s};
            statements << SaleLineDetail::Search(r) << SaleLineDetail::SearchTotals(r);
        }
        for (const SqlStatement &st : std::as_const(statements)) {
            EXPECT_EQ(Scans(st), QStringList()) << st.sql.toStdString();
            EXPECT_EQ(Scans(grid.ordered(st, 8, false, fields)), QStringList())
                << st.sql.toStdString();
        }
    }
}

} // namespace
