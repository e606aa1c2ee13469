// Posting a 5-line member sale on the database server beside the same posting on a data file, in
// the same run and on the same small shop (2,000 items with stock, 1,000 members), through the
// program's own posting. The server is the one MORVIQUE_BENCH_PG names (a database the benchmark
// may fill; it must be empty), else the test server of MORVIQUE_TEST_PG (a new database on it);
// without either the server figure is skipped.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QUrl>

#include "core/admin/session.h"
#include "core/data/clock.h"
#include "core/data/db.h"
#include "core/data/schema.h"
#include "core/pos/posting.h"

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
                add.bind(u"g"_s, 1 + (i * 104729 + k * 7907) % kItems).exec();
            tx.commit();
        }
        CheckoutInput in;
        in.slip.card = QString::number(100001 + (i * 7919) % kMembers);
        in.tendered = 200;
        state.ResumeTiming();

        benchmark::DoNotOptimize(PostCheckout(db, session, clock, in));
        ++i;
    }
    state.SetLabel(server ? "server" : "file");
}
BENCHMARK(BM_PostMemberSaleOnEngine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace
