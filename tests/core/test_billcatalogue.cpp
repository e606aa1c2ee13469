/*
 * Checks the bill catalogue and the bill line detail statements on each engine against one fixed
 * day of bills. SetUp seeds the bills through the bill helper. Each test then runs a statement
 * from BillCatalogue or BillLineDetail through Rows, which reduces the result to sorted bill
 * numbers (or bill*10+item numbers for lines). Footer is run on a totals statement and on its grid
 * statement, and the two must give equal lists. Ticked type boxes reach the statements as their
 * condition strings, collected by Conditions. The last test reads query plans through Scans and
 * requires every statement to use an index.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "builders.h"
#include "core/data/db.h"
#include "core/reports/billcatalogue.h"
#include "core/reports/billdetail.h"
#include "core/reports/gridquery.h"
#include "core/usererror.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// One business day of a small shop: cash, points and use-count sales, a return (whose bill has
// no customer) and a top-up by two cashiers, two customers and two stores; a sale of the next day;
// the first two bills handed over at 20:00.
class BillListTest : public test::EngineTest
{
protected:
    void SetUp() override
    {
        // The base setup must run first, since it provides db; the seeding below runs only for an
        // engine the base did not skip.
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        db.exec(u"insert into t_user_info(userid, name) values(2, '李收银')"_s);
        db.exec(u"insert into t_company_info(companyid, companyinfo) values(1, '散客')"_s);
        db.exec(u"insert into t_company_info(companyid, companyinfo) values(2, '华美公司')"_s);
        test::AddItem(db, {1, u"洗剪吹"_s, u"xjc"_s, u"美发"_s, u"690001"_s, u"A1"_s, 30});
        test::AddItem(db, {2, u"烫发100%"_s, u"tf100%"_s, u"烫染"_s, u"690002"_s, u""_s, 200});
        test::AddItem(db, {3, u"护理套餐"_s, u"hltc"_s, u"护理"_s, u"690003"_s, u"A3"_s, 80});
        // Bills 1 to 5 lie ten minutes apart (600 s) from 10:00 on the tested day. Bill 6 falls on
        // the next day, so the one-day period of Request leaves it out.
        const QDateTime t(QDate(2026, 3, 9), QTime(10, 0));
        bill(1, u"零售出库"_s, t, 1, {{1, 1, 30}, {2, 1, 200}});
        // jfjs=80 on bill 2's header is what the points box selects. xfcsjs=1 on bill 3 does the
        // same for the use-count box, so neither is counted as cash.
        bill(2, u"零售出库"_s, t.addSecs(600), 1, {{3, 1, 80}}, u"jfjs=80"_s);
        bill(3, u"零售出库"_s, t.addSecs(1200), 2, {{3, 1, 80}}, u"xfcsjs=1"_s);
        // The return's header loses its customer (null companyid), so the cases can check that a
        // bill without a customer still appears under an empty fuzzy customer text.
        bill(4,
             u"零售退回"_s,
             t.addSecs(1800),
             2,
             {{1, -1, 30}},
             u"store='东店', companyid=null"_s,
             u"store='东店'"_s);
        // The top-up belongs to customer 2. A "华美" search finds it, and the retail-only openings
        // and any ticked box leave it out.
        bill(5,
             u"会员充值"_s,
             t.addSecs(2400),
             1,
             {{1, 1, 100}},
             u"companyid=2"_s,
             u"companyid=2"_s);
        bill(6, u"零售出库"_s, t.addDays(1), 1, {{2, 1, 200}});
        // Only bills 1 and 2 carry the 20:00 handover, which the cash-box opening matches to the
        // second.
        db.exec(u"update t_bill_header set qxjb=1, qxfsrq='2026-03-09 20:00:00' "
                "where bseqid in (1, 2)"_s);
    }

    // A bill of the builder, booked to the walk-in customer in the main store; `header` and
    // `lines` are assignments for its header and its lines.
    void bill(qint64 id,
              const QString &ywlx,
              const QDateTime &when,
              qint64 userid,
              const QList<test::BillLine> &items,
              const QString &header = {},
              const QString &lines = {})
    {
        // The defaults are written after the builder's rows and before the caller's assignments,
        // so `header` and `lines` can override the walk-in customer and main store.
        test::AddBill(db, id, ywlx, when, userid, items);
        // The assignments are spliced in as SQL text and only the bill id is bound. Callers
        // therefore pass literal SQL such as "companyid=null".
        const auto update = [&](const QString &table, const QString &assignments) {
            Query(db, u"update "_s + table + u" set "_s + assignments + u" where bseqid=:a"_s)
                .bind(u"a"_s, id)
                .exec();
        };
        update(u"t_bill_header"_s, u"companyid=1, store='总店'"_s);
        update(u"t_bill_detail"_s, u"companyid=1, store='总店'"_s);
        if (!header.isEmpty())
            update(u"t_bill_header"_s, header);
        if (!lines.isEmpty())
            update(u"t_bill_detail"_s, lines);
    }

    // The rows of a statement, each as a number: the bill, or the bill and the item of a line.
    QList<qint64> Rows(const SqlStatement &st, bool lines)
    {
        QList<qint64> ids;
        Query q(db, st);
        q.exec();
        // For lines, the number is bseqid*10+goodsid, e.g. bill 2 with item 3 gives 23. Every item
        // id here is below 10, so two numbers never collide.
        while (q.next())
            ids << (lines ? q.integer(u"bseqid"_s) * 10 + q.integer(u"goodsid"_s)
                          : q.integer(u"bseqid"_s));
        // Sorting makes the comparison independent of the statement's row order.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Count and sums of a statement's rows, as the footer shows them.
    QList<double> Footer(const SqlStatement &st, const QList<ColumnSpec> &columns)
    {
        // One count followed by one sum per summed column, taken over the statement wrapped as a
        // subquery. Both statements are read the same way, so their lists are comparable.
        QString sql = u"select count(*)"_s;
        for (const ColumnSpec &c : columns)
            if (c.summed)
                sql += u", sum("_s + c.field + u')';
        Query q(db, sql + u" from ("_s + st.sql + u") q"_s);
        // The statement's named binds are copied, because the wrapped SQL still refers to them.
        for (const auto &[name, value] : st.binds)
            q.bind(name, value);
        q.first();
        QList<double> out;
        for (int i = 0; i < q.raw().record().count(); ++i)
            out << q.raw().value(i).toDouble();
        return out;
    }

    // The plan's lines that read a table without an index.
    QStringList Scans(const SqlStatement &st)
    {
        // Each plan row's detail starting with SCAN is a full table read. SCAN CONSTANT ROW is
        // excluded because it reads no table.
        Query q(db, u"explain query plan "_s + st.sql);
        for (const auto &[name, value] : st.binds)
            q.bind(name, value);
        q.exec();
        QStringList scans;
        while (q.next()) {
            const QString detail = q.text(u"detail"_s);
            if (detail.startsWith(u"SCAN"_s) && !detail.contains(u"CONSTANT ROW"_s))
                scans << detail;
        }
        return scans;
    }

    // A one-day period on the seeded day, so bill 6 of the next day is outside it. The mode picks
    // which field the text is matched against.
    SearchRequest Request(int mode, const QString &text, bool fuzzy = true)
    {
        SearchRequest r;
        r.period = DayPeriod(QDate(2026, 3, 9), QDate(2026, 3, 9));
        r.mode = mode;
        r.text = text;
        r.fuzzy = fuzzy;
        return r;
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, BillListTest, test::AllEngines(), test::EngineName);

QStringList Conditions(const QList<BillTypeBox> &boxes, const QList<int> &ticked)
{
    QStringList out;
    // Indexes follow the order of the boxes' list; the result keeps the order of `ticked`.
    for (int i : ticked)
        out << boxes.at(i).condition;
    return out;
}

TEST_P(BillListTest, CatalogueBoxesNarrowBySettlementAndType)
{
    const struct
    {
        QList<int> ticked; // 0 现金结算, 1 积分结算, 2 消费次数结算, 3 零售出库, 4 零售退回
        QList<qint64> bills;
    } cases[] = {
        {{}, {1, 2, 3, 4, 5}},
        {{0}, {1}}, // cash alone: no points, no use counts, and no return
        {{1}, {2}},
        {{2}, {3}},
        {{3}, {1, 2, 3}},
        {{4}, {4}},
        {{1, 4}, {2, 4}}, // points or a return
        {{0, 2}, {1, 3}},
        {{0, 1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    // The size is asserted so that the box indexes used in the cases stay meaningful.
    const QList<BillTypeBox> &boxes = BillCatalogue::TypeBoxes();
    ASSERT_EQ(boxes.size(), 5);
    // With no box ticked, every bill of the period is listed. Ticking boxes combines them as
    // alternatives, and any tick drops the top-up bill 5. For example, all five boxes give bills 1
    // to 4.
    for (const auto &c : cases) {
        const QStringList ticked = Conditions(boxes, c.ticked);
        // Both an empty fuzzy customer text and an empty bill number list the whole period, so
        // only the boxes decide the rows.
        for (int mode : {0, 1}) { // a customer search and an empty bill number
            const SearchRequest r = Request(mode, QString());
            EXPECT_EQ(Rows(BillCatalogue::Search(r, ticked), false), c.bills)
                << mode << " " << ticked.join(u'|').toStdString();
            EXPECT_EQ(Footer(BillCatalogue::SearchTotals(r, ticked), BillCatalogue::Columns()),
                      Footer(BillCatalogue::Search(r, ticked), BillCatalogue::Columns()))
                << ticked.join(u'|').toStdString();
        }
    }
    // A condition string that is not one of the boxes' own is refused with UserError rather than
    // placed in the SQL.
    EXPECT_THROW(BillCatalogue::Search(Request(0, QString()), {u" 1=1 "_s}), UserError);
}

TEST_P(BillListTest, CatalogueSearchModes)
{
    const struct
    {
        int mode;
        const char16_t *text;
        bool fuzzy;
        QList<qint64> bills;
    } cases[] = {
        {0, u"", true, {1, 2, 3, 4, 5}}, // the whole period, the bill without customer too
        {0, u"", false, {}},             // an empty exact text matches only an empty customer
        {0, u"华美", true, {5}},
        {0, u"华美", false, {}},
        {0, u"散", true, {1, 2, 3}},
        {0, u"散客", false, {1, 2, 3}},
        {1, u"", true, {1, 2, 3, 4, 5}}, // no bill number: the whole period
        {1, u"", false, {1, 2, 3, 4, 5}},
        {1, u" 3 ", true, {3}},
        {1, u"3", false, {3}},
        {1, u"6", true, {}}, // the next day's bill is outside the period
        {2, u"东", true, {4}},
        {2, u"总店", false, {1, 2, 3, 5}},
        {3, u"李", true, {3, 4}},
        {3, u"系统管理员", false, {1, 2, 5}},
        {3, u"'; drop table t_bill_header; --", true, {}},
        {3, u"%", true, {}}, // a typed "%" is a character
    };
    // Mode 0 matches the customer, 1 the bill number, 2 the store and 3 the cashier's name. Bills
    // 3 and 4 were booked by user 2, the others by user 1, hence the 李 and 系统管理员 cases. The
    // bill-number text " 3 " is trimmed before matching.
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const SearchRequest r = Request(c.mode, text, c.fuzzy);
        EXPECT_EQ(Rows(BillCatalogue::Search(r, {}), false), c.bills)
            << c.mode << " '" << text.toStdString() << "' " << c.fuzzy;
        EXPECT_EQ(Footer(BillCatalogue::SearchTotals(r, {}), BillCatalogue::Columns()),
                  Footer(BillCatalogue::Search(r, {}), BillCatalogue::Columns()))
            << c.mode << " '" << text.toStdString() << "' " << c.fuzzy;
    }
    // The bill-number mode accepts only a whole number; "12a" is refused with UserError.
    EXPECT_THROW(BillCatalogue::Search(Request(BillCatalogue::kIdMode, u"12a"_s), {}), UserError);
    // The injection-looking cashier text was matched as plain text, so all six headers are still
    // there.
    EXPECT_EQ(db.scalar(u"select count(*) from t_bill_header"_s).toInt(), 6);
}

TEST_P(BillListTest, CatalogueOpeningModes)
{
    const Period day = DayPeriod(QDate(2026, 3, 9), QDate(2026, 3, 9));
    const struct
    {
        int mode;
        QVariant value;
        QList<qint64> bills;
    } cases[] = {
        {BillCatalogue::FromMainWindow, {}, {1, 2, 3, 4, 5}}, // every business type
        {BillCatalogue::FromSale, {}, {1, 2, 3, 4}},          // retail only
        {BillCatalogue::FromReturn, {}, {1, 2, 3, 4}},
        {BillCatalogue::FromIncomeExpense, u"6"_s, {6}}, // one bill, whatever its day
        {BillCatalogue::FromCashBox, u"2026-03-09 20:00:00"_s, {1, 2}},
        {BillCatalogue::FromCashBox, QDateTime(QDate(2026, 3, 9), QTime(20, 0)), {1, 2}},
        {BillCatalogue::FromCashBox, u"2026-03-09 20:00:01"_s, {}},
    };
    // The sale and return openings list only the retail bills 1 to 4. The income-expense opening
    // takes a bill number as text and ignores the period. The cash-box opening takes the handover
    // moment as text or as a QDateTime, and one second later matches nothing.
    for (const auto &c : cases) {
        EXPECT_EQ(Rows(BillCatalogue::OpeningQuery(c.mode, day, c.value), false), c.bills)
            << c.mode;
        EXPECT_EQ(
            Footer(BillCatalogue::OpeningTotals(c.mode, day, c.value), BillCatalogue::Columns()),
            Footer(BillCatalogue::OpeningQuery(c.mode, day, c.value), BillCatalogue::Columns()))
            << c.mode;
    }
    // 4 is not one of the catalogue's opening modes and is refused.
    EXPECT_THROW(BillCatalogue::OpeningQuery(4, day, {}), UserError);
}

TEST_P(BillListTest, LineDetailSearchModesAndBoxes)
{
    const struct
    {
        int mode;
        const char16_t *text;
        bool fuzzy;
        QList<int> ticked; // 0 零售出库, 1 零售退回
        QList<qint64> lines;
    } cases[] = {
        {0, u"", true, {}, {11, 12, 23, 33, 41, 51}}, // every business type
        {0, u"", true, {1}, {41}},                    // returns alone
        {0, u"", true, {0, 1}, {11, 12, 23, 33, 41}},
        {0, u"xj", true, {}, {11, 41, 51}},
        {3, u"", false, {}, {}},
        {0, u"xjc", false, {0}, {11}},
        {1, u"", true, {}, {11, 12, 23, 33, 41, 51}}, // no code: the whole period
        {1, u"", false, {1}, {41}},
        {1, u"3", true, {}, {23, 33}},
        {2, u"", true, {}, {11, 12, 23, 33, 41, 51}},
        {2, u"1", false, {}, {11, 12}},
        {2, u"4", true, {0}, {}},
        {3, u"100%", true, {}, {12}},
        {4, u"华美", true, {}, {51}},
        {5, u"东店", false, {}, {41}},
        {6, u"李", true, {}, {33, 41}},
        {7, u"690003", false, {}, {23, 33}},
        {8, u"", false, {}, {12}}, // an empty exact own code
        {8, u"'; drop table t_bill_detail; --", true, {}, {}},
    };
    const QList<BillTypeBox> &boxes = BillLineDetail::TypeBoxes();
    // Line numbers are bill*10+item: 11 and 12 belong to bill 1, 23 to bill 2, 33 to 3, 41 to the
    // return, 51 to the top-up, and 62 to the next day's bill outside the period. Box 0 keeps
    // retail sales and box 1 returns. The "4" case finds nothing because bill 4 is a return, not a
    // sale.
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const SearchRequest r = Request(c.mode, text, c.fuzzy);
        const QStringList ticked = Conditions(boxes, c.ticked);
        EXPECT_EQ(Rows(BillLineDetail::Search(r, ticked), true), c.lines)
            << c.mode << " '" << text.toStdString() << "' " << c.fuzzy;
        EXPECT_EQ(Footer(BillLineDetail::SearchTotals(r, ticked), BillLineDetail::Columns()),
                  Footer(BillLineDetail::Search(r, ticked), BillLineDetail::Columns()))
            << c.mode << " '" << text.toStdString() << "' " << c.fuzzy;
    }
    // Modes 1 and 2 take a whole number, so "1x" is refused in both.
    for (int mode : {1, 2})
        EXPECT_THROW(BillLineDetail::Search(Request(mode, u"1x"_s), {}), UserError);
    EXPECT_THROW(BillLineDetail::Search(Request(0, QString()), {u" 1=1 "_s}), UserError);
    // The detail table still holds its seven seeded lines (2 + 1 + 1 + 1 + 1 + 1), so the
    // injection-looking text wrote nothing.
    EXPECT_EQ(db.scalar(u"select count(*) from t_bill_detail"_s).toInt(), 7);
}

// An empty fuzzy text lists every line of the period, although the line's item is gone; any
// other text needs the item.
TEST_P(BillListTest, LineDetailEmptyFuzzyTextKeepsLinesOfDeletedItems)
{
    bill(7, u"零售出库"_s, QDateTime(QDate(2026, 3, 9), QTime(12, 0)), 1, {{9, 1, 50}});
    const SearchRequest all = Request(3, QString());
    EXPECT_TRUE(Rows(BillLineDetail::Search(all, {}), true).contains(79));
    EXPECT_EQ(Footer(BillLineDetail::SearchTotals(all, {}), BillLineDetail::Columns()),
              Footer(BillLineDetail::Search(all, {}), BillLineDetail::Columns()));
    EXPECT_FALSE(Rows(BillLineDetail::Search(Request(3, u"护"_s), {}), true).contains(79));
}

TEST_P(BillListTest, LineDetailOpeningModes)
{
    const Period day = DayPeriod(QDate(2026, 3, 9), QDate(2026, 3, 9));
    const struct
    {
        int mode;
        QVariant value;
        QList<qint64> lines;
    } cases[] = {
        {BillLineDetail::FromMainWindow, {}, {11, 12, 23, 33, 41, 51}},
        {BillLineDetail::FromCatalogue, 1, {11, 12}},
        {BillLineDetail::FromCatalogue, u"6"_s, {62}}, // the bill's lines, whatever the period
    };
    // From the catalogue, the bill is given as a number or as text. Its lines are listed even
    // when, like bill 6, it lies outside the period.
    for (const auto &c : cases) {
        EXPECT_EQ(Rows(BillLineDetail::OpeningQuery(c.mode, day, c.value), true), c.lines)
            << c.mode;
        EXPECT_EQ(
            Footer(BillLineDetail::OpeningTotals(c.mode, day, c.value), BillLineDetail::Columns()),
            Footer(BillLineDetail::OpeningQuery(c.mode, day, c.value), BillLineDetail::Columns()));
    }
    // 3 is not one of the line detail's opening modes and is refused.
    EXPECT_THROW(BillLineDetail::OpeningQuery(3, day, {}), UserError);
}

// Over a day or a month every statement of both windows finds its rows through an index: the
// grid's rows (only the shown columns, sorted by the amount), the footer, and each opening.
TEST_P(BillListTest, PlansSearchIndexesForADayAndAMonth)
{
    // Only the data file's plans are stable enough to assert. A server database skips the test.
    if (db.isServer())
        GTEST_SKIP() << "the server plans by its own statistics; the data file's plans are checked";
    const auto fields = [](const QList<ColumnSpec> &columns) {
        QStringList out;
        for (const ColumnSpec &c : columns)
            out << c.field;
        return out;
    };
    // Each statement is also checked after the grid wraps it with its shown columns and the
    // ordering by column 3 or 10. Ordering must not bring back a full scan.
    const GridQuery catalogueGrid(BillCatalogue::Columns(), {});
    const GridQuery detailGrid(BillLineDetail::Columns(), {});
    const QStringList catalogueFields = fields(BillCatalogue::Columns());
    const QStringList detailFields = fields(BillLineDetail::Columns());
    // The same checks run over a one-day period and over the whole month.
    for (const Period &period : {DayPeriod(QDate(2026, 3, 9), QDate(2026, 3, 9)),
                                 DayPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31))}) {
        QList<SqlStatement> catalogue;
        // Opening modes 1, 2, 6 and 10 are checked; mode 6 is given a bill number and the others
        // the 20:00 handover moment.
        for (int mode : {1, 2, 6, 10}) {
            const QVariant value = mode == 6 ? QVariant(3) : QVariant(u"2026-03-09 20:00:00"_s);
            catalogue << BillCatalogue::OpeningQuery(mode, period, value)
                      << BillCatalogue::OpeningTotals(mode, period, value);
        }
        for (int mode = 0; mode < BillCatalogue::kModes; ++mode) {
            // The bill-number mode gets "2" because it refuses non-numeric text; every other mode
            // gets "x".
            SearchRequest r = Request(mode, mode == BillCatalogue::kIdMode ? u"2"_s : u"x"_s);
            r.period = period;
            // Points and return ticked together, so the statements carry two box conditions joined
            // as alternatives.
            const QStringList ticked = Conditions(BillCatalogue::TypeBoxes(), {1, 4});
            catalogue << BillCatalogue::Search(r, {}) << BillCatalogue::SearchTotals(r, {})
                      << BillCatalogue::Search(r, ticked) << BillCatalogue::SearchTotals(r, ticked);
        }
        for (const SqlStatement &st : std::as_const(catalogue)) {
            EXPECT_EQ(Scans(st), QStringList()) << st.sql.toStdString();
            EXPECT_EQ(Scans(catalogueGrid.ordered(st, 3, false, catalogueFields)), QStringList())
                << st.sql.toStdString();
        }

        QList<SqlStatement> detail;
        for (int mode : {1, 2}) {
            detail << BillLineDetail::OpeningQuery(mode, period, 1)
                   << BillLineDetail::OpeningTotals(mode, period, 1);
        }
        for (int mode = 0; mode < BillLineDetail::kModes; ++mode) {
            // As for the catalogue, numeric modes get "2" so that they are not refused before
            // their plan is read.
            SearchRequest r = Request(mode, BillLineDetail::IsIdMode(mode) ? u"2"_s : u"x"_s);
            r.period = period;
            const QStringList ticked = Conditions(BillLineDetail::TypeBoxes(), {1});
            detail << BillLineDetail::Search(r, {}) << BillLineDetail::SearchTotals(r, {})
                   << BillLineDetail::Search(r, ticked) << BillLineDetail::SearchTotals(r, ticked);
        }
        for (const SqlStatement &st : std::as_const(detail)) {
            EXPECT_EQ(Scans(st), QStringList()) << st.sql.toStdString();
            EXPECT_EQ(Scans(detailGrid.ordered(st, 10, false, detailFields)), QStringList())
                << st.sql.toStdString();
        }
    }
}

} // namespace
