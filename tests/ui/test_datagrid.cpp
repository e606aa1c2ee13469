#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QMap>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/data/db.h"
#include "core/reports/export.h"
#include "core/reports/reporttemplate.h"
#include "testhome.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Items of the shipped data file: code, name, category, price (money) and points (integer).
struct GridFixture : ::testing::Test
{
    test::TestHome home;
    Db db;

    void SetUp() override
    {
        home.openData(db);
    }

    void addItem(int id, const QString &name, const QString &cls, const QVariant &price, int points)
    {
        Query(db,
              u"insert into t_goods_info (goodsid, goods, class, price, dpjf) "
              "values (:id, :n, :c, :p, :j)"_s)
            .bind(u"id"_s, id)
            .bind(u"n"_s, name)
            .bind(u"c"_s, cls)
            .bind(u"p"_s, price)
            .bind(u"j"_s, points)
            .exec();
    }

    void addFour()
    {
        addItem(1, u"洗发"_s, u"美发"_s, 12.5, 3);
        addItem(2, u"烫发"_s, u"美发"_s, 100.0, 10);
        addItem(3, u"面膜"_s, u"美容"_s, 30.25, 2);
        addItem(4, u"修眉"_s, u"美容"_s, 0.1 + 0.2, 1);
    }

    void addMany(int n)
    {
        Transaction t(db);
        for (int i = 1; i <= n; ++i)
            addItem(
                i, u"项目"_s + QString::number(i), u"类"_s + QString::number(i % 3), i * 0.5, 1);
        t.commit();
    }

    static QList<ColumnSpec> columns()
    {
        return {{u"goodsid"_s, u"代号"_s, ColumnFormat::Integer},
                {u"goods"_s, u"名称"_s},
                {u"class"_s, u"分类"_s},
                {u"price"_s, u"价格"_s, ColumnFormat::Money, true},
                {u"dpjf"_s, u"积分"_s, ColumnFormat::Integer, true}};
    }

    static SqlStatement items()
    {
        return {u"select * from t_goods_info where goodsid > :from"_s, {{u":from"_s, 0}}};
    }

    static QString shown(const DataGrid &grid, int line, int column)
    {
        return grid.model()->index(line, column).data().toString();
    }
    static QString number(const DataGrid &grid, int line)
    {
        return grid.model()->headerData(line, Qt::Vertical, Qt::DisplayRole).toString();
    }

    static void clickHeader(DataGrid &grid, int column)
    {
        QHeaderView *h = grid.view()->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                        h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(GridFixture, FooterCountsAndSumsWithTheColumnFormats)
{
    addFour();
    addItem(5, u"无价"_s, u"美容"_s, QVariant(), 0); // a null price shows empty and adds nothing
    DataGrid grid;
    grid.setColumns(columns());
    grid.setQuery(db, items());
    grid.model()->fetchUpTo(4); // nothing is fetched before a view or a reader asks

    EXPECT_EQ(grid.footerText(u"goodsid"_s), u"记录:5"_s);
    EXPECT_EQ(grid.footerText(u"price"_s), u"143.05"_s);
    EXPECT_EQ(grid.footerText(u"dpjf"_s), u"16"_s);
    EXPECT_EQ(grid.footerText(u"goods"_s), QString());

    EXPECT_EQ(shown(grid, 0, 3), u"12.50"_s);
    EXPECT_EQ(shown(grid, 3, 3), u"0.30"_s);
    EXPECT_EQ(shown(grid, 4, 3), QString());
    EXPECT_EQ(shown(grid, 0, 4), u"3"_s);
    EXPECT_EQ(grid.model()->index(0, 3).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(grid.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignLeft | Qt::AlignVCenter));

    grid.setCountColumn(u"goods"_s);
    EXPECT_EQ(grid.footerText(u"goods"_s), u"记录:5"_s);
    EXPECT_EQ(grid.footerText(u"goodsid"_s), QString());

    // An empty result still shows the count and zero sums.
    grid.setQuery(db, {u"select * from t_goods_info where goodsid < 0"_s, {}});
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.footerText(u"goods"_s), u"记录:0"_s);
    EXPECT_EQ(grid.footerText(u"price"_s), u"0.00"_s);
    EXPECT_EQ(grid.footerText(u"dpjf"_s), u"0"_s);
}

TEST_F(GridFixture, HeaderClicksSortAscendingThenDescendingAndRowNumbersFollow)
{
    addFour();
    DataGrid grid;
    grid.setColumns(columns());
    grid.resize(700, 300);
    grid.show();
    grid.setQuery(db, items());

    auto *corner = grid.view()->findChild<QAbstractButton *>(u"indicatorCorner"_s);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->text(), u"序号"_s);
    EXPECT_EQ(grid.view()->verticalHeader()->width(), 40);

    auto names = [&] {
        QStringList out;
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QString name = grid.value(row, u"goods"_s).toString();
            out << name + u'#' + number(grid, row);
        }
        return out;
    };
    clickHeader(grid, 3); // price
    EXPECT_EQ(names(), (QStringList{u"修眉#1"_s, u"洗发#2"_s, u"面膜#3"_s, u"烫发#4"_s}));
    clickHeader(grid, 3);
    EXPECT_EQ(names(), (QStringList{u"烫发#1"_s, u"面膜#2"_s, u"洗发#3"_s, u"修眉#4"_s}));

    // A new search keeps the chosen order and numbers from 1 again.
    grid.setQuery(db, {u"select * from t_goods_info where class = :c"_s, {{u":c"_s, u"美容"_s}}});
    EXPECT_EQ(names(), (QStringList{u"面膜#1"_s, u"修眉#2"_s}));
    EXPECT_EQ(grid.footerText(u"goodsid"_s), u"记录:2"_s);
}

TEST_F(GridFixture, FetchesLazilyButCountsSumsAndSortsTheWholeResult)
{
    addMany(5000);
    DataGrid grid;
    grid.setColumns(columns());
    grid.setQuery(db, items());

    EXPECT_EQ(grid.rowCount(), 5000);
    EXPECT_LT(grid.model()->rowCount(), 5000);
    EXPECT_EQ(grid.footerText(u"goodsid"_s), u"记录:5000"_s);
    EXPECT_EQ(grid.footerText(u"price"_s), u"6251250.00"_s); // 0.5 * 5000 * 5001 / 2

    // Sorting is done by the database over all rows, not over the rows fetched so far.
    grid.sortBy(u"goodsid"_s, Qt::DescendingOrder);
    EXPECT_EQ(grid.value(0, u"goodsid"_s).toInt(), 5000);
    EXPECT_LT(grid.model()->rowCount(), 5000);
    EXPECT_EQ(grid.value(4999, u"goodsid"_s).toInt(), 1);
    EXPECT_EQ(grid.model()->rowCount(), 5000);
    EXPECT_FALSE(grid.model()->canFetchMore({}));
    EXPECT_FALSE(grid.value(5000, u"goodsid"_s).isValid());

    // Export reads every row in the shown order without loading them into the view.
    grid.sortBy(u"price"_s, Qt::AscendingOrder);
    const int fetched = grid.model()->rowCount();
    const TableData data = grid.tableData(u"项目"_s);
    ASSERT_EQ(data.rows.size(), 5000);
    EXPECT_EQ(data.rows.first().at(0).toInt(), 1);
    EXPECT_EQ(data.rows.last().at(0).toInt(), 5000);
    EXPECT_EQ(data.columns.size(), 5);
    EXPECT_EQ(data.title, u"项目"_s);
    EXPECT_EQ(data.groupColumn, -1);
    EXPECT_EQ(grid.model()->rowCount(), fetched);

    // Restoring the statement's own order.
    grid.sortBy(QString(), Qt::AscendingOrder);
    EXPECT_EQ(grid.value(0, u"goodsid"_s).toInt(), 1);
}

TEST_F(GridFixture, ReportTemplatesSeeTheWholeRowButNoSecretsOrPictures)
{
    addFour();
    db.exec(u"update t_goods_info set ckjj=8.5, gtbh='A-3', jpg=x'FFD8FF00', jpgbs='0' "
            "where goodsid=1"_s);
    DataGrid grid;
    grid.setColumns(columns());
    grid.setQuery(db, items());
    const TableData data = grid.tableData(u"项目"_s);
    // The purchase price and the shelf are not shown in the grid, but a shop's template may
    // print them; the picture stays out.
    const RenderedReport r = RenderReport(
        u"{{#rows}}{{goods}} {{ckjj}} {{gtbh}} {{jpg}}|{{/rows}}"_s, data, ReportInfo{}, 1);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.html, u"洗发 8.5 A-3 |"_s);
    EXPECT_EQ(r.warnings.size(), 1);
    EXPECT_FALSE(data.moreFields.contains(u"jpg"_s));
    EXPECT_TRUE(data.moreFields.contains(u"ckjj"_s));
    // Exports show the columns alone.
    EXPECT_EQ(data.columns.size(), 5);

    // Password hashes never reach a report.
    DataGrid users;
    users.setColumns({{u"name"_s, u"姓名"_s}});
    users.setQuery(db, {u"select * from t_user_info"_s, {}});
    const TableData userData = users.tableData(u"用户"_s);
    EXPECT_TRUE(userData.moreFields.contains(u"userbh"_s));
    EXPECT_FALSE(userData.moreFields.contains(u"pass"_s));
    DataGrid members;
    members.setColumns({{u"card"_s, u"卡号"_s}});
    members.setQuery(db, {u"select * from t_member"_s, {}});
    const TableData memberData = members.tableData(u"会员"_s);
    for (const char16_t *secret : {u"xfmm", u"cfmm", u"jpg"})
        EXPECT_FALSE(memberData.moreFields.contains(QString::fromUtf16(secret)));
    EXPECT_TRUE(memberData.moreFields.contains(u"sj"_s));
}

TEST_F(GridFixture, GroupsShowHeadersAndFootersAcrossFetches)
{
    addMany(700); // classes 类0, 类1, 类2 of about 233 rows each: groups span fetch batches
    DataGrid grid;
    grid.setColumns(columns());
    grid.setGroupColumn(u"class"_s);
    grid.sortBy(u"goodsid"_s, Qt::DescendingOrder);
    grid.setQuery(db, items());

    EXPECT_EQ(grid.rowCount(), 700);
    EXPECT_EQ(grid.value(699, u"goodsid"_s).toInt(), 2); // 类2 ends with 2; fetches everything
    GridModel *model = grid.model();
    ASSERT_EQ(model->rowCount(), 700 + 6);

    struct Group
    {
        QString header;
        int rows = 0;
        QString footerCount;
        QString footerPrice;
    };
    QList<Group> groups;
    int expectedNumber = 1;
    for (int line = 0; line < model->rowCount(); ++line) {
        if (model->isGroupHeader(line)) {
            groups.append({shown(grid, line, 0), 0, {}, {}});
            EXPECT_EQ(number(grid, line), QString());
        } else if (model->isGroupLine(line)) {
            groups.last().footerCount = shown(grid, line, 0);
            groups.last().footerPrice = shown(grid, line, 3);
            EXPECT_EQ(number(grid, line), QString());
        } else {
            ++groups.last().rows;
            EXPECT_EQ(number(grid, line), QString::number(expectedNumber++));
            EXPECT_EQ(u"分类: "_s + shown(grid, line, 2), groups.last().header);
        }
    }
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).header, u"分类: 类0"_s);
    EXPECT_EQ(groups.at(0).rows, 233);
    EXPECT_EQ(groups.at(0).footerCount, u"记录:233"_s);
    // 类0 holds the multiples of 3 up to 699: 0.5 * 3 * (1 + ... + 233).
    EXPECT_EQ(groups.at(0).footerPrice, u"40891.50"_s);
    EXPECT_EQ(groups.at(1).footerCount, u"记录:234"_s);
    EXPECT_EQ(groups.at(2).footerCount, u"记录:233"_s);
    EXPECT_EQ(grid.footerText(u"goodsid"_s), u"记录:700"_s);

    // Within a group the sort holds; rows are addressed without the group lines.
    EXPECT_EQ(grid.value(0, u"goodsid"_s).toInt(), 699);
    EXPECT_EQ(grid.value(233, u"class"_s).toString(), u"类1"_s);
    const TableData data = grid.tableData(u"分组"_s);
    EXPECT_EQ(data.groupColumn, 2);
    ASSERT_EQ(data.rows.size(), 700);
    EXPECT_EQ(data.rows.at(0).at(0).toInt(), 699);
    EXPECT_EQ(data.rows.at(233).at(2).toString(), u"类1"_s);

    // The streamed export writes exactly what the export of the rows held in memory writes.
    QTemporaryDir dir;
    for (ExportFormat f : {ExportFormat::Text, ExportFormat::Xml, ExportFormat::Html}) {
        const QString held = dir.filePath(u"held"_s);
        const QString streamed = dir.filePath(u"streamed"_s);
        ExportTable(data, held, f);
        EXPECT_TRUE(ExportStream(grid.tableStream(u"分组"_s), streamed, f));
        EXPECT_EQ(test::ReadAll(streamed), test::ReadAll(held)) << int(f);
    }
}

// A header click sorts once, by a statement of the kept fields only, and leaves the footer as it
// was: the count and the sums do not depend on the order.
TEST_F(GridFixture, SortingRunsOneStatementAndKeepsTheFooter)
{
    addFour();
    DataGrid grid;
    grid.setColumns(columns());
    grid.setQuery(db, items());
    const QString count = grid.footerText(u"goodsid"_s);
    const QString sum = grid.footerText(u"price"_s);

    // The footer's own statement is not asked again: a different total there would show.
    db.exec(u"update t_goods_info set price = price + 1000"_s);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    grid.sortBy(u"price"_s, Qt::DescendingOrder);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(grid.value(0, u"goods"_s).toString(), u"烫发"_s);
    EXPECT_EQ(grid.footerText(u"goodsid"_s), count);
    EXPECT_EQ(grid.footerText(u"price"_s), sum);
    grid.sortBy(u"price"_s, Qt::DescendingOrder); // the same order again: sorted once more
    EXPECT_EQ(resets.size(), 2);

    // With a statement of its own, the footer is read from that one.
    grid.setQuery(
        db, items(), SqlStatement{u"select price, dpjf from t_goods_info where goodsid = 3"_s, {}});
    EXPECT_EQ(grid.footerText(u"goodsid"_s), u"记录:1"_s);
    EXPECT_EQ(grid.footerText(u"price"_s), u"1030.25"_s);
}

TEST_F(GridFixture, ModelPassesTheItemModelTester)
{
    static int problems = 0;
    problems = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type != QtDebugMsg && QByteArray(context.category) == "qt.modeltest") {
                ++problems;
                ADD_FAILURE() << text.toStdString();
            }
        });
    addMany(600);
    // The model on its own. The tester's own fetching is off: it would fetch from inside the
    // reset signal, before its bookkeeping has seen the reset end. The fetches below are checked.
    GridModel model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    tester.setUseFetchMore(false);
    model.setColumns(columns());
    model.setQuery(db, items());
    while (model.canFetchMore({}))
        model.fetchMore({});
    model.sort(3, Qt::DescendingOrder);
    model.fetchMore({});
    model.setGroupColumn(u"class"_s);
    model.setQuery(db, items());
    model.value(599, u"goodsid"_s);
    model.setCountColumn(u"goods"_s);
    model.clear();
    qInstallMessageHandler(previous);
    EXPECT_EQ(problems, 0);
}

TEST_F(GridFixture, EnterAndDoubleClickActivateTheRow)
{
    addFour();
    DataGrid grid;
    grid.setColumns(columns());
    grid.setExtraFields({u"pym"_s});
    grid.resize(700, 300);
    grid.show();
    grid.setQuery(db, items());
    QSignalSpy spy(&grid, &DataGrid::rowActivated);
    EXPECT_EQ(grid.currentRow(), 0); // a fresh result stands on its first row

    grid.setCurrentRow(2);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentValue(u"goods"_s).toString(), u"面膜"_s);
    QTest::keyClick(grid.view(), Qt::Key_Return);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);

    const QPoint at = grid.view()->visualRect(grid.model()->index(1, 1)).center();
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1);
}

// Scrolled to the end of a long result, the grid holds a bounded window of its rows; rows read
// long before come back unchanged for the view, value() and the current row.
TEST_F(GridFixture, HoldsABoundedWindowOfTheRowsItRead)
{
    addMany(12000);
    DataGrid grid;
    grid.setColumns(columns());
    grid.setQuery(db, items());
    grid.sortBy(u"goodsid"_s, Qt::DescendingOrder);
    EXPECT_EQ(grid.value(11999, u"goodsid"_s).toInt(), 1);
    EXPECT_EQ(grid.model()->fetchedRows(), 12000);
    EXPECT_LT(grid.model()->rowsInMemory(), 12000);

    EXPECT_EQ(grid.value(0, u"goodsid"_s).toInt(), 12000);
    EXPECT_EQ(shown(grid, 4999, 3), u"3500.50"_s); // 7001 * 0.5
    grid.setCurrentRow(5000);
    EXPECT_EQ(grid.currentValue(u"goods"_s).toString(), u"项目7000"_s);
    EXPECT_EQ(grid.footerText(u"goodsid"_s), u"记录:12000"_s);
}

// The parts of a workbook with their contents, but for the creation time in its properties.
QMap<QString, QByteArray> WorkbookParts(const QString &xlsx)
{
    QMap<QString, QByteArray> parts;
    QProcess list;
    list.start(u"unzip"_s, {u"-Z1"_s, xlsx});
    if (!list.waitForFinished(30000) || list.exitCode() != 0) {
        ADD_FAILURE() << "unzip -Z1 " << xlsx.toStdString();
        return parts;
    }
    for (const QByteArray &name : list.readAllStandardOutput().split('\n')) {
        if (name.isEmpty() || name == "docProps/core.xml")
            continue;
        QProcess part;
        part.start(u"unzip"_s, {u"-p"_s, xlsx, QString::fromUtf8(name)});
        part.waitForFinished(30000);
        parts.insert(QString::fromUtf8(name), part.readAllStandardOutput());
    }
    return parts;
}

// "导出" reads the rows again in the grid's worker thread and writes the file there: every
// format comes out as the export of the rows held in memory writes it, groups and sort included.
// Inside a transaction it reads on the grid's own connection, the only one that sees the
// transaction's rows.
TEST_F(GridFixture, ExportOffTheWindowsThreadWritesWhatTheRowsHeldWrite)
{
    addMany(700);
    DataGrid grid;
    grid.setColumns(columns());
    grid.setGroupColumn(u"class"_s);
    grid.sortBy(u"price"_s, Qt::DescendingOrder);
    grid.setQuery(db, items());
    const TableData data = grid.tableData(u"分组"_s);
    ASSERT_EQ(data.rows.size(), 700);
    const int lines = grid.model()->rowCount(); // the lines fetched so far
    QTemporaryDir dir;
    for (ExportFormat f :
         {ExportFormat::Text, ExportFormat::Xml, ExportFormat::Html, ExportFormat::Xlsx}) {
        const QString held = dir.filePath(u"held"_s);
        const QString worker = dir.filePath(u"worker"_s);
        ExportTable(data, held, f);
        EXPECT_TRUE(grid.exportRows(u"分组"_s, {}, worker, f));
        if (f == ExportFormat::Xlsx) {
            const auto parts = WorkbookParts(worker);
            EXPECT_TRUE(parts.contains(u"xl/worksheets/sheet1.xml"_s));
            EXPECT_EQ(parts, WorkbookParts(held));
        } else {
            EXPECT_EQ(test::ReadAll(worker), test::ReadAll(held)) << int(f);
        }
    }
    EXPECT_EQ(grid.model()->rowCount(), lines); // nothing more was loaded into the view

    Transaction t(db);
    addItem(9001, u"未提交"_s, u"类9"_s, 1.0, 1);
    grid.setQuery(db, items());
    const QString inside = dir.filePath(u"inside.txt"_s);
    EXPECT_TRUE(grid.exportRows(u"分组"_s, {}, inside, ExportFormat::Text));
    EXPECT_TRUE(QString::fromUtf8(test::ReadAll(inside)).contains(u"未提交"_s));
    const QString held = dir.filePath(u"held-inside.txt"_s);
    ExportTable(grid.tableData(u"分组"_s), held, ExportFormat::Text);
    EXPECT_EQ(test::ReadAll(inside), test::ReadAll(held));
    grid.clear(); // its cursor goes before the transaction
}

// While a long export runs the window goes on: its events are handled and the progress window
// shows, also while SQLite sorts before the first row. "取消" stops the read, then the writing,
// and leaves neither a file nor a change in the grid.
TEST_F(GridFixture, LongExportKeepsTheWindowAliveAndCancelLeavesNoFile)
{
    DataGrid grid;
    grid.setColumns(columns());
    grid.show();
    // Every 1,000th row is made after a wait of 4 ms: each read of the rows takes most of a
    // second before SQLite's sort gives the first row, whatever the machine. The rows themselves
    // go out at the writer's own pace, dozens of progress steps.
    constexpr int kRows = 200000;
    const SqlStatement many{
        u"select x as goodsid, '项目' as goods, '' as class, x * 0.5 as price, 1 as dpjf from "
        "(with recursive c(x) as (select 1 union all "
        "select slow_value(x + 1, case when x % 1000 = 0 then 4000 else 0 end) from c "
        "where x < :n) select x from c)"_s,
        {{u":n"_s, kRows}}};
    grid.setQuery(db, many);
    grid.sortBy(u"price"_s, Qt::DescendingOrder);
    ASSERT_EQ(grid.rowCount(), kRows);
    const int fetched = grid.model()->fetchedRows();
    const QString footer = grid.footerText(u"price"_s);
    EXPECT_EQ(grid.value(0, u"goodsid"_s).toInt(), kRows);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"明细.txt"_s);
    // Ticks of the window's own timer, and what the progress window showed at each.
    enum class Press { WhileSorting, OnceMoving };
    Press press = Press::WhileSorting;
    int ticksBeforeFirstRow = 0;
    QList<int> values;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *progress = grid.findChild<QProgressDialog *>(u"exportProgress"_s);
        if (!progress || !progress->isVisible())
            return;
        EXPECT_EQ(progress->maximum(), kRows);
        if (progress->value() <= 0)
            ++ticksBeforeFirstRow;
        else if (values.isEmpty() || values.last() != progress->value())
            values << progress->value();
        const bool now =
            press == Press::WhileSorting ? ticksBeforeFirstRow >= 3 : values.size() >= 3;
        if (now)
            for (QPushButton *b : progress->findChildren<QPushButton *>())
                if (b->text() == u"取消"_s)
                    b->click();
    });
    watch.start();

    for (ExportFormat f : {ExportFormat::Text, ExportFormat::Xml}) {
        press = Press::WhileSorting;
        ticksBeforeFirstRow = 0;
        values.clear();
        EXPECT_FALSE(grid.exportRows(u"明细"_s, {}, path, f)) << int(f);
        EXPECT_GE(ticksBeforeFirstRow, 3) << int(f);

        press = Press::OnceMoving;
        ticksBeforeFirstRow = 0;
        EXPECT_FALSE(grid.exportRows(u"明细"_s, {}, path, f)) << int(f);
        EXPECT_GE(values.size(), 3) << int(f); // the bar moved as the rows went out

        EXPECT_TRUE(dir.isValid());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << int(f);
        EXPECT_EQ(grid.model()->fetchedRows(), fetched);
        EXPECT_EQ(grid.footerText(u"price"_s), footer);
        EXPECT_EQ(grid.value(1, u"goodsid"_s).toInt(), kRows - 1);
    }
}

TEST_F(GridFixture, FailedStatementLeavesTheGridEmpty)
{
    addFour();
    DataGrid grid;
    grid.setColumns(columns());
    grid.setQuery(db, items());
    EXPECT_THROW(grid.setQuery(db, {u"select * from no_such_table"_s, {}}), DbError);
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.currentRow(), -1);
    EXPECT_EQ(grid.footerText(u"goodsid"_s), u"记录:0"_s);
}

} // namespace
