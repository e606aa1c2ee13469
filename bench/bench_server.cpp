// Posting a 5-line member sale and the yearly reports on the database server beside the same work
// on a data file, in the same run, through the program's own code. The posting runs on a small
// shop (2,000 items with stock, 1,000 members); the reports on a generated shop's five years
// (200,000 bill lines, about 40,000 in the year read) copied onto the server by the migration. The
// server is the one MORVIQUE_BENCH_PG names (a database the benchmark may fill; it must be empty),
// else the test server of MORVIQUE_TEST_PG (a new database on it); without either the server figure
// is skipped.
#include <benchmark/benchmark.h>

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

#include "bigdata.h"
#include "core/admin/session.h"
#include "core/data/clock.h"
#include "core/data/db.h"
#include "core/data/migrate.h"
#include "core/data/schema.h"
#include "core/data/valuesrows.h"
#include "core/pos/posting.h"
#include "core/reports/gridquery.h"
#include "core/reports/retailstats.h"
#include "core/reports/saledetail.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

constexpr int kItems = 2000;
constexpr int kMembers = 1000;
constexpr int kLines = 5;

void FillShop(Db &db)
{
    Transaction tx(db);
    Query item(db,
               u"insert into t_goods_info(goodsid, goods, price, dpjfqy) values(:a, :b, 38, 1)"_s);
    Query stock(
        db,
        u"insert into t_stock(goodsid, total, amount, price) values(:a, 1000000, 3000000, 3)"_s);
    Query store(db,
                u"insert into t_store(store, goodsid, total, amount, price) "
                "values('', :a, 1000000, 3000000, 3)"_s);
    for (int i = 1; i <= kItems; ++i) {
        item.bind(u"a"_s, i).bind(u"b"_s, u"项目"_s + QString::number(i)).exec();
        stock.bind(u"a"_s, i).exec();
        store.bind(u"a"_s, i).exec();
    }
    Query member(db,
                 u"insert into t_member(memberid, card, member, jf, dzqb) "
                 "values(:a, :b, '会员', 0, 1000000)"_s);
    for (int i = 1; i <= kMembers; ++i)
        member.bind(u"a"_s, i).bind(u"b"_s, QString::number(100000 + i)).exec();
    db.exec(u"update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1"_s);
    tx.commit();
}

// The data source of each engine, made once per run.
QString Source(bool server)
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString p = dir.filePath(u"bench.db"_s);
        CreateDataFile(p, QString());
        Db db;
        db.open(p);
        FillShop(db);
        return p;
    }();
    static const QString address = []() -> QString {
        QString a = qEnvironmentVariable("MORVIQUE_BENCH_PG");
        if (a.isEmpty()) {
            const QString test = qEnvironmentVariable("MORVIQUE_TEST_PG");
            if (test.isEmpty())
                return {};
            Db admin;
            admin.open(test);
            admin.exec(u"drop database if exists mv_bench"_s);
            admin.exec(u"create database mv_bench"_s);
            QUrl url(test);
            url.setPath(u"/mv_bench"_s);
            a = url.toString();
        }
        Db db;
        db.open(a);
        CreateServerData(db, QString());
        FillShop(db);
        return a;
    }();
    return server ? address : file;
}

// The item of line `k` of sale `i`, spread over the catalogue.
qint64 ItemOfLine(qint64 i, int k)
{
    return 1 + (i * 104729 + k * 7907) % kItems;
}

// Sale `i`'s checkout: a member of the generated ones, paid in cash.
CheckoutInput MemberSale(qint64 i)
{
    CheckoutInput in;
    in.slip.card = QString::number(100001 + (i * 7919) % kMembers);
    in.tendered = 200;
    return in;
}

void BM_PostMemberSaleOnEngine(benchmark::State &state)
{
    const bool server = state.range(0) == 1;
    const QString source = Source(server);
    if (source.isEmpty()) {
        state.SkipWithError("no server: set MORVIQUE_BENCH_PG or MORVIQUE_TEST_PG");
        return;
    }
    Db db;
    db.open(source);
    Session session;
    session.userId = 1;
    const Clock clock;
    qint64 i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Transaction tx(db);
            Query &add = db.prepared(u"insert into t_sale(goodsid, goods, price, total, amount) "
                                     "values(:g, 'x', 38, 1, 38)"_s);
            for (int k = 0; k < kLines; ++k)
                add.bind(u"g"_s, ItemOfLine(i, k)).exec();
            tx.commit();
        }
        const CheckoutInput in = MemberSale(i);
        state.ResumeTiming();

        benchmark::DoNotOptimize(PostCheckout(db, session, clock, in));
        ++i;
    }
    state.SetLabel(server ? "server" : "file");
}
BENCHMARK(BM_PostMemberSaleOnEngine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);

// Two tills posting 5-line member sales at the same time on one data source, each on its own
// connection and thread, as two cash desks of one shop do: the write lock makes them take turns.
// items_per_second is the sales both tills post together in a second.
void BM_TwoTillsOnEngine(benchmark::State &state)
{
    const bool server = state.range(0) == 1;
    const QString source = Source(server);
    if (source.isEmpty()) {
        state.SkipWithError("no server: set MORVIQUE_BENCH_PG or MORVIQUE_TEST_PG");
        return;
    }
    Db db;
    db.open(source);
    const int till = state.thread_index();
    db.setTill(u"till"_s + QString::number(till + 1));
    Session session;
    session.userId = 1;
    const Clock clock;
    qint64 i = till * 500;
    // The lines come in one statement of their own, without the posting's write lock: a till
    // rings up while the other posts.
    Query &add =
        db.prepared(u"insert into t_sale(goodsid, till, goods, price, total, amount) "
                    "select column1, column2, 'x', 38, 1, 38 from (values "_s
                    + ValuesRows({u"g"_s, u"t"_s}, kLines, {u"bigint"_s, u"text"_s}) + u") as v"_s);
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < kLines; ++k)
            add.bind(RowParameter(u"g"_s, k), ItemOfLine(i, k))
                .bind(RowParameter(u"t"_s, k), db.till());
        add.exec();
        const CheckoutInput in = MemberSale(i);
        state.ResumeTiming();

        benchmark::DoNotOptimize(PostCheckout(db, session, clock, in));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(server ? "server" : "file");
}
BENCHMARK(BM_TwoTillsOnEngine)
    ->Arg(0)
    ->Arg(1)
    ->Threads(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// ---- the yearly reports on each engine ---------------------------------------------------------

QString ServerDatabase(const QString &name)
{
    const QString test = qEnvironmentVariable("MORVIQUE_TEST_PG");
    if (test.isEmpty())
        return {};
    Db admin;
    admin.open(test);
    admin.exec(u"drop database if exists "_s + name);
    admin.exec(u"create database "_s + name);
    QUrl url(test);
    url.setPath(u"/"_s + name);
    return url.toString();
}

QString ReportSource(bool server)
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString p = dir.filePath(u"reports.db"_s);
        bench::BigDataSize size;
        size.items = 20000;
        size.members = 10000;
        size.billLines = 200000;
        bench::BuildBigDataFile(p, size);
        return p;
    }();
    static const QString address = []() -> QString {
        const QString a = ServerDatabase(u"mv_bench_reports"_s);
        if (!a.isEmpty())
            MigrateFileToServer(file, a, {});
        return a;
    }();
    return server ? address : file;
}

const Period &Year()
{
    static const Period year = DayPeriod(QDate(2025, 1, 1), QDate(2025, 12, 31));
    return year;
}

// Every value of every row, as a grid reads them.
qint64 ReadRows(Db &db, const SqlStatement &statement)
{
    Query q(db, statement);
    q.raw().setForwardOnly(true);
    q.exec();
    qint64 cells = 0;
    const int columns = q.raw().record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c)
            cells += q.raw().value(c).toString().size();
    return cells;
}

// Arguments: the report (RetailStats::Report, or -1 for the line detail's footer sums) and the
// engine (0 file, 1 server). Wall time: on the server most of the work is the server's.
void BM_YearlyReportOnEngine(benchmark::State &state)
{
    const bool server = state.range(1) == 1;
    const QString source = ReportSource(server);
    if (source.isEmpty()) {
        state.SkipWithError("no server: set MORVIQUE_TEST_PG");
        return;
    }
    Db db;
    db.open(source);
    const qint64 report = state.range(0);
    if (report < 0) {
        const GridQuery query(SaleLineDetail::Columns(), {});
        SearchRequest r;
        r.period = Year();
        r.mode = SaleLineDetail::kIdMode;
        const SqlStatement totals = SaleLineDetail::SearchTotals(r);
        for (auto _ : state)
            benchmark::DoNotOptimize(query.totals(db, totals));
        state.SetLabel(server ? "零售出库明细 footer, server" : "零售出库明细 footer, file");
        return;
    }
    const auto which = static_cast<RetailStats::Report>(report);
    const SqlStatement st = RetailStats::Statement(which, Year());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadRows(db, st));
    state.SetLabel(RetailStats::Of(which).window.toStdString() + (server ? ", server" : ", file"));
}

void YearlyReportArgs(benchmark::internal::Benchmark *b)
{
    for (int r = -1; r <= int(RetailStats::Report::CashierTakings); ++r)
        for (int engine : {0, 1})
            b->Args({r, engine});
}
BENCHMARK(BM_YearlyReportOnEngine)
    ->Apply(YearlyReportArgs)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
