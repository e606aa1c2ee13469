// The query windows on a busy shop's five years: the program beside its floor in one run. The
// floor is the plainest hand-written SQL for the same rows through SQLite's C API, every value
// read as what it is stored as (numbers as numbers, texts into QString as any program must).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include "bigdata.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/reports/export.h"
#include "core/reports/gridquery.h"
#include "core/reports/retailstats.h"
#include "core/reports/saledetail.h"
#include "floor.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

enum Span { OneYear = 1, FiveYears = 5 };

Period PeriodOf(qint64 span)
{
    return span == OneYear ? DayPeriod(QDate(2025, 1, 1), QDate(2025, 12, 31))
                           : DayPeriod(QDate(2021, 1, 1), QDate(2025, 12, 31));
}

SearchRequest WholePeriod(qint64 span)
{
    SearchRequest r;
    r.period = PeriodOf(span);
    r.mode = SaleLineDetail::kIdMode; // no text: every retail line of the period
    return r;
}

// Peak resident memory of the process so far (VmHWM), in MB. Run one benchmark per process
// (--benchmark_filter) to read it as that benchmark's own.
double PeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct Raw
{
    sqlite3 *db = nullptr;
    Raw()
    {
        sqlite3_open_v2(
            bench::SharedBigDataFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Raw()
    {
        sqlite3_close(db);
    }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;
    sqlite3_stmt *prepare(const char *sql) const
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(db));
        return st;
    }
    void bindPeriod(sqlite3_stmt *st, qint64 span) const
    {
        const Period p = PeriodOf(span);
        const QByteArray a = DateTimeText(p.start).toUtf8();
        const QByteArray b = DateTimeText(p.end).toUtf8();
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
};

// The shown columns of 零售出库明细, joined by hand.
constexpr const char *kFloorRows =
    "select d.goodsid, g.goods, g.spec, g.unit, g.color, g.company, d.total, d.price, d.amount, "
    "d.jjtc, d.bseqid, d.fsrq, d.bz from t_bill_detail d "
    "left join t_goods_info g on g.goodsid = d.goodsid "
    "where d.fsrq between ?1 and ?2 and (d.ywlx = '零售出库' or d.ywlx = '零售退回')";
constexpr const char *kFloorSums =
    "select count(*), sum(total), sum(amount), sum(jjtc) from t_bill_detail "
    "where fsrq between ?1 and ?2 and (ywlx = '零售出库' or ywlx = '零售退回')";

qint64 ReadAll(sqlite3_stmt *st)
{
    qint64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        sum += bench::ReadTypedRow(st);
    sqlite3_reset(st);
    return sum;
}

double FloorSums(const Raw &raw, sqlite3_stmt *st, qint64 span)
{
    raw.bindPeriod(st, span);
    double total = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 4; ++c)
            total += sqlite3_column_double(st, c);
    sqlite3_reset(st);
    return total;
}

GridModel *NewModel()
{
    auto *model = new GridModel;
    model->setColumns(SaleLineDetail::Columns());
    model->setCountColumn(u"goods"_s);
    return model;
}

// Opening the window over the period and scrolling to its last line: the footer and every row.
void BM_SaleDetailGrid(benchmark::State &state)
{
    Db db;
    db.open(bench::SharedBigDataFile());
    std::unique_ptr<GridModel> model(NewModel());
    const SearchRequest r = WholePeriod(state.range(0));
    for (auto _ : state) {
        model->setQuery(db, SaleLineDetail::Search(r), SaleLineDetail::SearchTotals(r));
        model->fetchUpTo(model->totalRows() - 1);
        benchmark::DoNotOptimize(model->fetchedRows());
    }
    state.counters["rows"] = model->totalRows();
    state.counters["held_rows"] = model->rowsInMemory();
    state.counters["peak_MB"] = PeakMb();
}
BENCHMARK(BM_SaleDetailGrid)
    ->Arg(OneYear)
    ->Arg(FiveYears)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_SaleDetailGrid_Floor(benchmark::State &state)
{
    Raw raw;
    sqlite3_stmt *rows = raw.prepare(kFloorRows);
    sqlite3_stmt *sums = raw.prepare(kFloorSums);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloorSums(raw, sums, state.range(0)));
        raw.bindPeriod(rows, state.range(0));
        benchmark::DoNotOptimize(ReadAll(rows));
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(sums);
    state.counters["peak_MB"] = PeakMb();
}
BENCHMARK(BM_SaleDetailGrid_Floor)
    ->Arg(OneYear)
    ->Arg(FiveYears)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The footer alone over five years.
void BM_FooterSums(benchmark::State &state)
{
    Db db;
    db.open(bench::SharedBigDataFile());
    const GridQuery query(SaleLineDetail::Columns(), {});
    const SqlStatement totals = SaleLineDetail::SearchTotals(WholePeriod(FiveYears));
    for (auto _ : state)
        benchmark::DoNotOptimize(query.totals(db, totals));
}
BENCHMARK(BM_FooterSums)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// What the footer cost through the joined view, for the record.
void BM_FooterSums_ThroughView(benchmark::State &state)
{
    Db db;
    db.open(bench::SharedBigDataFile());
    const GridQuery query(SaleLineDetail::Columns(), {});
    const SqlStatement rows = SaleLineDetail::Search(WholePeriod(FiveYears));
    for (auto _ : state)
        benchmark::DoNotOptimize(query.totals(db, rows));
}
BENCHMARK(BM_FooterSums_ThroughView)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_FooterSums_Floor(benchmark::State &state)
{
    Raw raw;
    sqlite3_stmt *sums = raw.prepare(kFloorSums);
    for (auto _ : state)
        benchmark::DoNotOptimize(FloorSums(raw, sums, FiveYears));
    sqlite3_finalize(sums);
}
BENCHMARK(BM_FooterSums_Floor)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A click on the 金额 header of the five-year grid, then scrolling to the last line.
void BM_SortByAmount(benchmark::State &state)
{
    Db db;
    db.open(bench::SharedBigDataFile());
    std::unique_ptr<GridModel> model(NewModel());
    const SearchRequest r = WholePeriod(FiveYears);
    model->setQuery(db, SaleLineDetail::Search(r), SaleLineDetail::SearchTotals(r));
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        model->sort(8, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        model->fetchUpTo(model->totalRows() - 1);
        benchmark::DoNotOptimize(model->fetchedRows());
    }
    state.counters["peak_MB"] = PeakMb();
}
BENCHMARK(BM_SortByAmount)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SortByAmount_Floor(benchmark::State &state)
{
    Raw raw;
    const QByteArray asc = QByteArray(kFloorRows) + " order by d.amount";
    const QByteArray desc = asc + " desc";
    sqlite3_stmt *up = raw.prepare(asc.constData());
    sqlite3_stmt *down = raw.prepare(desc.constData());
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        sqlite3_stmt *st = descending ? down : up;
        raw.bindPeriod(st, FiveYears);
        benchmark::DoNotOptimize(ReadAll(st));
    }
    sqlite3_finalize(up);
    sqlite3_finalize(down);
}
BENCHMARK(BM_SortByAmount_Floor)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// What the operator waits for: the window opened on the period (its footer and the first rows
// it shows), and a click on the 金额 header (the first rows in the new order), without scrolling.
// The floor reads the same number of rows of its statement.
constexpr int kFirstRows = 256;

qint64 ReadFirst(sqlite3_stmt *st, int rows)
{
    qint64 sum = 0;
    for (int r = 0; r < rows && sqlite3_step(st) == SQLITE_ROW; ++r)
        sum += bench::ReadTypedRow(st);
    sqlite3_reset(st);
    return sum;
}

void BM_SaleDetailOpen(benchmark::State &state)
{
    Db db;
    db.open(bench::SharedBigDataFile());
    std::unique_ptr<GridModel> model(NewModel());
    const SearchRequest r = WholePeriod(state.range(0));
    for (auto _ : state) {
        model->setQuery(db, SaleLineDetail::Search(r), SaleLineDetail::SearchTotals(r));
        benchmark::DoNotOptimize(model->fetchedRows());
    }
    state.counters["rows_shown"] = model->fetchedRows();
}
BENCHMARK(BM_SaleDetailOpen)
    ->Arg(OneYear)
    ->Arg(FiveYears)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_SaleDetailOpen_Floor(benchmark::State &state)
{
    Raw raw;
    sqlite3_stmt *rows = raw.prepare(kFloorRows);
    sqlite3_stmt *sums = raw.prepare(kFloorSums);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloorSums(raw, sums, state.range(0)));
        raw.bindPeriod(rows, state.range(0));
        benchmark::DoNotOptimize(ReadFirst(rows, kFirstRows));
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(sums);
}
BENCHMARK(BM_SaleDetailOpen_Floor)
    ->Arg(OneYear)
    ->Arg(FiveYears)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// "查询" over five years with the search box empty, in each search mode (the argument: 0 is
// 按[拼音码], the mode the window opens in; 1 is 按[代号]): footer and the first rows shown.
// Every mode should cost what the id mode does, since none of them has a text to match.
void BM_SaleDetailSearchEmpty(benchmark::State &state)
{
    Db db;
    db.open(bench::SharedBigDataFile());
    std::unique_ptr<GridModel> model(NewModel());
    SearchRequest r = WholePeriod(FiveYears);
    r.mode = int(state.range(0));
    for (auto _ : state) {
        model->setQuery(db, SaleLineDetail::Search(r), SaleLineDetail::SearchTotals(r));
        benchmark::DoNotOptimize(model->fetchedRows());
    }
    state.counters["rows"] = model->totalRows();
}
BENCHMARK(BM_SaleDetailSearchEmpty)
    ->DenseRange(0, SaleLineDetail::kModes - 1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SortByAmountShown(benchmark::State &state)
{
    Db db;
    db.open(bench::SharedBigDataFile());
    std::unique_ptr<GridModel> model(NewModel());
    const SearchRequest r = WholePeriod(FiveYears);
    model->setQuery(db, SaleLineDetail::Search(r), SaleLineDetail::SearchTotals(r));
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        model->sort(8, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        benchmark::DoNotOptimize(model->fetchedRows());
    }
    state.counters["rows_shown"] = model->fetchedRows();
}
BENCHMARK(BM_SortByAmountShown)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SortByAmountShown_Floor(benchmark::State &state)
{
    Raw raw;
    const QByteArray asc = QByteArray(kFloorRows) + " order by d.amount";
    const QByteArray desc = asc + " desc";
    sqlite3_stmt *up = raw.prepare(asc.constData());
    sqlite3_stmt *down = raw.prepare(desc.constData());
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        sqlite3_stmt *st = descending ? down : up;
        raw.bindPeriod(st, FiveYears);
        benchmark::DoNotOptimize(ReadFirst(st, kFirstRows));
    }
    sqlite3_finalize(up);
    sqlite3_finalize(down);
}
BENCHMARK(BM_SortByAmountShown_Floor)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// "导出" of the five-year grid (1M lines) as the window does it: the rows read again on a cursor
// of the grid's worker thread and the file written there, the caller looking at the progress
// every 20 ms as the progress window does. Argument: the format.
void BM_Export(benchmark::State &state)
{
    Db db;
    db.open(bench::SharedBigDataFile());
    std::unique_ptr<GridModel> model(NewModel());
    const SearchRequest r = WholePeriod(FiveYears);
    model->setQuery(db, SaleLineDetail::Search(r), SaleLineDetail::SearchTotals(r));
    const auto format = static_cast<ExportFormat>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"export"_s);
    qsizetype reported = 0;
    GridModel::ExportWait wait;
    wait.background = [&reported](const DbWorker::Ticket &ticket,
                                  const std::function<qsizetype()> &written) {
        while (!ticket.waitFor(20))
            reported = written();
    };
    for (auto _ : state) {
        if (!model->exportRows(u"零售出库明细"_s, {}, path, format, wait))
            state.SkipWithError("export cancelled");
    }
    state.counters["peak_MB"] = PeakMb();
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    benchmark::DoNotOptimize(reported);
}
BENCHMARK(BM_Export)
    ->Arg(int(ExportFormat::Text))
    ->Arg(int(ExportFormat::Xlsx))
    ->Arg(int(ExportFormat::Xml))
    ->Arg(int(ExportFormat::Html))
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The floors of the export: the shown columns joined by hand, read through the C API as what
// they are stored as, every value turned into a QString and written the plainest way the format
// allows (no display formats, no footer).
QString FloorCell(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(st, c));
    case SQLITE_NULL:
        return {};
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
        return QString::fromUtf8(text, sqlite3_column_bytes(st, c));
    }
    }
}

void FloorText(sqlite3_stmt *rows, const QByteArray &path)
{
    std::FILE *out = std::fopen(path.constData(), "wb");
    while (sqlite3_step(rows) == SQLITE_ROW) {
        QString line;
        for (int c = 0, n = sqlite3_column_count(rows); c < n; ++c) {
            if (c)
                line += u'\t';
            line += FloorCell(rows, c);
        }
        line += u'\n';
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    }
    std::fclose(out);
}

void FloorHtml(sqlite3_stmt *rows, const QByteArray &path)
{
    std::FILE *out = std::fopen(path.constData(), "wb");
    std::fputs("<html><body><table>\n", out);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        QString line = u"<tr>"_s;
        for (int c = 0, n = sqlite3_column_count(rows); c < n; ++c)
            line += u"<td>"_s + FloorCell(rows, c).toHtmlEscaped() + u"</td>"_s;
        line += u"</tr>\n"_s;
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    }
    std::fputs("</table></body></html>\n", out);
    std::fclose(out);
}

void FloorXml(sqlite3_stmt *rows, const QByteArray &path)
{
    QFile file(QString::fromUtf8(path));
    file.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&file);
    xml.writeStartDocument();
    xml.writeStartElement(u"table"_s);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        xml.writeStartElement(u"row"_s);
        for (int c = 0, n = sqlite3_column_count(rows); c < n; ++c)
            xml.writeTextElement(u"cell"_s, FloorCell(rows, c));
        xml.writeEndElement();
    }
    xml.writeEndDocument();
}

void FloorXlsx(sqlite3_stmt *rows, const QByteArray &path)
{
    lxw_workbook_options options = {LXW_TRUE, nullptr, LXW_FALSE};
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_row_t row = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int c = 0, n = sqlite3_column_count(rows); c < n; ++c) {
            if (sqlite3_column_type(rows, c) == SQLITE_INTEGER
                || sqlite3_column_type(rows, c) == SQLITE_FLOAT)
                worksheet_write_number(
                    sheet, row, lxw_col_t(c), sqlite3_column_double(rows, c), nullptr);
            else
                worksheet_write_string(
                    sheet, row, lxw_col_t(c), FloorCell(rows, c).toUtf8().constData(), nullptr);
        }
        ++row;
    }
    workbook_close(book);
}

void BM_Export_Floor(benchmark::State &state)
{
    Raw raw;
    sqlite3_stmt *rows = raw.prepare(kFloorRows);
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(u"export"_s).toUtf8();
    const auto format = static_cast<ExportFormat>(state.range(0));
    for (auto _ : state) {
        raw.bindPeriod(rows, FiveYears);
        switch (format) {
        case ExportFormat::Text:
            FloorText(rows, path);
            break;
        case ExportFormat::Html:
            FloorHtml(rows, path);
            break;
        case ExportFormat::Xml:
            FloorXml(rows, path);
            break;
        case ExportFormat::Xlsx:
            FloorXlsx(rows, path);
            break;
        }
        sqlite3_reset(rows);
    }
    sqlite3_finalize(rows);
    state.counters["peak_MB"] = PeakMb();
    state.counters["MB"] = double(QFileInfo(QString::fromUtf8(path)).size()) / 1e6;
}
BENCHMARK(BM_Export_Floor)
    ->Arg(int(ExportFormat::Text))
    ->Arg(int(ExportFormat::Xlsx))
    ->Arg(int(ExportFormat::Xml))
    ->Arg(int(ExportFormat::Html))
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- the retail statistics ---------------------------------------------------------------
// Arguments: the report (RetailStats::Report) and the span. The program is the grid model as the
// statistics window uses it (every row read once, the footer summed from them); the floor a
// statement of its own through the C API, every value of every row read.

void BM_Stats(benchmark::State &state)
{
    Db db;
    db.open(bench::SharedBigDataFile());
    const auto report = static_cast<RetailStats::Report>(state.range(0));
    const RetailStats::Definition &d = RetailStats::Of(report);
    GridModel model;
    model.setColumns(d.columns);
    model.setCountColumn(d.countColumn);
    model.setTotalsFromRows(true);
    const SqlStatement st = RetailStats::Statement(report, PeriodOf(state.range(1)));
    for (auto _ : state) {
        model.setQuery(db, st);
        model.fetchUpTo(model.totalRows() - 1);
        benchmark::DoNotOptimize(model.footerText(1));
    }
    state.SetLabel(d.window.toStdString());
    state.counters["rows"] = model.totalRows();
}

// The floors' own statements, written by hand for each summary in RetailStats::Report order: the
// period's retail lines (or bills) grouped on the base table, the names looked up afterwards.
constexpr const char *kStatsFloors[] = {
    // 零售出库排行
    "select s.goodsid, g.goods, g.spec, g.unit, g.color, s.sl, s.je, s.jj, s.ml, "
    "s.ml / s.je * 100, s.lo, s.hi from (select goodsid, sum(total) as sl, sum(amount) as je, "
    "sum(jjtc) as jj, sum(ml) as ml, min(price) as lo, max(price) as hi from t_bill_detail "
    "where fsrq between ?1 and ?2 and ywlx in ('零售出库', '零售退回') group by goodsid "
    "having abs(sum(amount)) >= 0.0000005) s left join t_goods_info g on g.goodsid = s.goodsid",
    // 收银员汇总
    "select s.userid, u.name, s.sl, s.je, s.ml, s.ml / s.je * 100, s.jj from (select userid, "
    "sum(total) as sl, sum(amount) as je, sum(ml) as ml, sum(jjtc) as jj from t_bill_detail "
    "where fsrq between ?1 and ?2 and ywlx in ('零售出库', '零售退回') group by userid "
    "having abs(sum(amount)) >= 0.0000005) s left join t_user_info u on u.userid = s.userid",
    // 促销员汇总
    "select s.cxyid, u.name, s.sl, s.je, s.jj, s.ml, s.ml / s.je * 100 from (select cxyid, "
    "sum(total) as sl, sum(amount) as je, sum(jjtc) as jj, sum(ml) as ml from t_bill_detail "
    "where cxyid <> 0 and fsrq between ?1 and ?2 and ywlx in ('零售出库', '零售退回') "
    "group by cxyid having abs(sum(amount)) >= 0.0000005) s "
    "left join t_user_info u on u.userid = s.cxyid",
    // 零售日汇总
    "select fsrq, sum(total), sum(amount), sum(ml), sum(ml) / sum(amount) * 100, sum(cb), "
    "sum(jjtc) from t_bill_detail where fsrq between ?1 and ?2 "
    "and ywlx in ('零售出库', '零售退回') group by fsrq having abs(sum(amount)) >= 0.0000005",
    // 收银日汇总
    "select fsrq, sum(amount), sum(jfjs), sum(xfcsjs), sum(jfamount), sum(mlje), sum(czje), "
    "sum(zkje), sum(xjje), sum(ylje), sum(ssje), sum(zlje), sum(kdsl) from t_bill_header "
    "where fsrq between ?1 and ?2 and ywlx in ('零售出库', '零售退回') group by fsrq",
    // 收银员收银汇总
    "select s.userid, u.name, s.je, s.jf, s.cs, s.jfa, s.cz, s.zk, s.ml, s.xj, s.yl, s.ss, "
    "s.zl, s.kd from (select userid, sum(amount) as je, sum(jfjs) as jf, sum(xfcsjs) as cs, "
    "sum(jfamount) as jfa, sum(czje) as cz, sum(zkje) as zk, sum(mlje) as ml, sum(xjje) as xj, "
    "sum(ylje) as yl, sum(ssje) as ss, sum(zlje) as zl, sum(kdsl) as kd from t_bill_header "
    "where fsrq between ?1 and ?2 and ywlx in ('零售出库', '零售退回') group by userid) s "
    "left join t_user_info u on u.userid = s.userid",
};

void BM_Stats_Floor(benchmark::State &state)
{
    Raw raw;
    const auto report = static_cast<RetailStats::Report>(state.range(0));
    sqlite3_stmt *rows = raw.prepare(kStatsFloors[state.range(0)]);
    for (auto _ : state) {
        raw.bindPeriod(rows, state.range(1));
        benchmark::DoNotOptimize(ReadAll(rows));
    }
    sqlite3_finalize(rows);
    state.SetLabel(RetailStats::Of(report).window.toStdString());
}

void StatsArgs(benchmark::internal::Benchmark *b)
{
    for (int r = int(RetailStats::Report::Ranking); r <= int(RetailStats::Report::CashierTakings);
         ++r)
        for (int span : {OneYear, FiveYears})
            b->Args({r, span});
}
BENCHMARK(BM_Stats)->Apply(StatsArgs)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stats_Floor)->Apply(StatsArgs)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The ranking as the joined view gives it, grouped by every shown column, for the record.
void BM_Ranking_ThroughView(benchmark::State &state)
{
    Raw raw;
    sqlite3_stmt *rows = raw.prepare(
        "select goodsid, goods, spec, unit, color, sum(total) as sl, sum(amount) as je, "
        "sum(jjtc) as xsjj, sum(ml) as xsml, sum(ml)/sum(amount)*100 as xsmll, "
        "min(price) as zdjj, max(price) as zgjj from t_detail_detail "
        "where (fsrq between ?1 and ?2) and (ywlx='零售出库' or ywlx='零售退回') "
        "group by goodsid, goods, spec, unit, color having sum(amount)<>0");
    for (auto _ : state) {
        raw.bindPeriod(rows, state.range(0));
        benchmark::DoNotOptimize(ReadAll(rows));
    }
    sqlite3_finalize(rows);
}
BENCHMARK(BM_Ranking_ThroughView)
    ->Arg(OneYear)
    ->Arg(FiveYears)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
