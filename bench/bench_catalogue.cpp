// The bill catalogue and the bill line detail on a busy shop's five years: the grid model as the
// windows use it beside the plainest hand-written SQL for the same rows and footer through
// SQLite's C API, every value read as what it is stored as.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bigdata.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/reports/billcatalogue.h"
#include "core/reports/billdetail.h"
#include "floor.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// The period ends on a fixed last day and starts on the first day of the year `years` before the
// year after it: years = 1 gives the one year before that end, years = 5 gives five whole years.
Period CataloguePeriod(qint64 years)
{
    return DayPeriod(QDate(2026 - int(years), 1, 1), QDate(2025, 12, 31));
}

// No bill number: every bill (or line) of the period.
SearchRequest Everything(qint64 years)
{
    SearchRequest r;
    r.period = CataloguePeriod(years);
    // Id mode with no bill number set, so the search is limited only by the period.
    r.mode = BillCatalogue::kIdMode;
    return r;
}

// Holds one read-only connection to the shared big file; copying is deleted because the class owns
// the raw handle.
class Floor
{
public:
    Floor()
    {
        sqlite3_open_v2(
            bench::SharedBigDataFile().toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Floor()
    {
        sqlite3_close(m_db);
    }
    Floor(const Floor &) = delete;
    Floor &operator=(const Floor &) = delete;

    // Runs `sql` over the period (?1, ?2) and reads every value of every row as what it is.
    qint64 run(const char *sql, qint64 years)
    {
        sqlite3_stmt *st = nullptr;
        // Prepared on every run, so the floor pays for preparing its statement as the grid does; a
        // failed prepare ends the process through qFatal.
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(m_db));
        const Period p = CataloguePeriod(years);
        const QByteArray a = DateTimeText(p.start).toUtf8();
        const QByteArray b = DateTimeText(p.end).toUtf8();
        // ?1 and ?2 take the period's start and end texts; `between` includes both ends.
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        qint64 sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            sum += bench::ReadTypedRow(st);
        sqlite3_finalize(st);
        return sum;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The connection and the model are set up once; each iteration sets the rows and footer queries
// anew and fetches up to the last row.
template <typename Build, typename Totals>
void RunGrid(benchmark::State &state,
             const QList<ColumnSpec> &columns,
             const Build &build,
             const Totals &totals)
{
    Db db;
    db.open(bench::SharedBigDataFile());
    GridModel model;
    model.setColumns(columns);
    const SearchRequest r = Everything(state.range(0));
    for (auto _ : state) {
        model.setQuery(db, build(r), totals(r));
        // Forces the model to fetch every row, not just the first page a window would show.
        model.fetchUpTo(model.totalRows() - 1);
        benchmark::DoNotOptimize(model.fetchedRows());
    }
    // Reports the row count of the last iteration beside the time.
    state.counters["rows"] = model.totalRows();
}

// 单据目录 over the period: the footer and every bill.
void BM_BillCatalogueGrid(benchmark::State &state)
{
    RunGrid(
        state,
        BillCatalogue::Columns(),
        [](const SearchRequest &r) {
            return BillCatalogue::Search(r, {});
        },
        [](const SearchRequest &r) {
            return BillCatalogue::SearchTotals(r, {});
        });
}
// The argument is the number of years in the period; process CPU time counts the work of every
// thread, not only the benchmark's own.
BENCHMARK(BM_BillCatalogueGrid)
    ->Arg(1)
    ->Arg(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_BillCatalogueGrid_Floor(benchmark::State &state)
{
    Floor floor;
    for (auto _ : state) {
        // First the footer's count and sums, then the rows themselves, matching the two queries
        // the grid runs.
        benchmark::DoNotOptimize(floor.run(
            "select count(*), sum(amount), sum(xjje), sum(ylje), sum(czje), sum(mlje), "
            "sum(zkje), sum(ssje), sum(zlje), sum(jfjs), sum(jfamount) from t_bill_header "
            "where fsrq between ?1 and ?2",
            state.range(0)));
        benchmark::DoNotOptimize(floor.run(
            "select card, jfjs, xfcsjs, amount, xjje, ylje, czje, mlje, zdzk, zkje, ssje, zlje, "
            "jfamount, fsrq, bseqid, ywlx, bz from t_bill_header where fsrq between ?1 and ?2",
            state.range(0)));
    }
}
BENCHMARK(BM_BillCatalogueGrid_Floor)
    ->Arg(1)
    ->Arg(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// 单据明细 over the period: the footer and every line of every business type.
void BM_BillDetailGrid(benchmark::State &state)
{
    RunGrid(
        state,
        BillLineDetail::Columns(),
        [](const SearchRequest &r) {
            return BillLineDetail::Search(r, {});
        },
        [](const SearchRequest &r) {
            return BillLineDetail::SearchTotals(r, {});
        });
}
BENCHMARK(BM_BillDetailGrid)
    ->Arg(1)
    ->Arg(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_BillDetailGrid_Floor(benchmark::State &state)
{
    Floor floor;
    for (auto _ : state) {
        benchmark::DoNotOptimize(floor.run("select count(*), sum(total), sum(amount) from "
                                           "t_bill_detail where fsrq between ?1 and ?2",
                                           state.range(0)));
        // Rows carry item and company columns, so the floor makes the same two left joins.
        benchmark::DoNotOptimize(floor.run(
            "select d.bseqid, d.ywlx, d.goodsid, g.goods, g.spec, g.color, g.unit, g.company, "
            "d.price, d.total, d.amount, d.cxyid, c.companyinfo, d.fsrq, d.bz "
            "from t_bill_detail d left join t_goods_info g on g.goodsid = d.goodsid "
            "left join t_company_info c on c.companyid = d.companyid "
            "where d.fsrq between ?1 and ?2",
            state.range(0)));
    }
}
BENCHMARK(BM_BillDetailGrid_Floor)
    ->Arg(1)
    ->Arg(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
