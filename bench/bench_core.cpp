// Benchmarks of the data module's hot paths on a data file of a busy shop's size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/admin/password.h"
#include "core/data/db.h"
#include "core/data/ids.h"
#include "core/data/schema.h"
#include "core/members/pricerule.h"
#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// A data file with 50,000 members and 100,000 items, built once.
struct BigFile
{
    QTemporaryDir dir;
    QString path;
    BigFile()
    {
        path = dir.filePath(u"data.db"_s);
        CreateDataFile(path, HashPassword(u"888"_s));
        Db db;
        db.open(path);
        Transaction tx(db);
        db.exec(u"insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 85, 1)"_s);
        Query member(db,
                     u"insert into t_member(memberid, card, member, pym, hydj) "
                     u"values(:a, :b, :c, :d, '金卡')"_s);
        for (int i = 1; i <= 50000; ++i) {
            const QString name = u"会员"_s + QString::number(i);
            member.bind(u"a"_s, i)
                .bind(u"b"_s, QString::number(100000 + i))
                .bind(u"c"_s, name)
                .bind(u"d"_s, PinyinInitials(name))
                .exec();
        }
        Query item(db, u"insert into t_goods_info(goodsid, goods, tm) values(:a, :b, :c)"_s);
        for (int i = 1; i <= 100000; ++i)
            item.bind(u"a"_s, i)
                .bind(u"b"_s, u"洗剪吹套餐"_s + QString::number(i))
                .bind(u"c"_s, QString::number(6900000000000LL + i))
                .exec();
        tx.commit();
    }
};

BigFile &Big()
{
    static BigFile file;
    return file;
}

void BM_PinyinInitials(benchmark::State &state)
{
    const QString name = u"张三丰美发沙龙VIP会员卡"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(PinyinInitials(name));
}
BENCHMARK(BM_PinyinInitials);

void BM_NextMemberId(benchmark::State &state)
{
    Db db;
    db.open(Big().path);
    for (auto _ : state)
        benchmark::DoNotOptimize(NextId(db, IdKind::Member));
}
BENCHMARK(BM_NextMemberId);

void BM_ItemByBarcode(benchmark::State &state)
{
    Db db;
    db.open(Big().path);
    Query q(db, u"select * from t_goods_info where tm=:a"_s);
    qint64 i = 0;
    for (auto _ : state) {
        q.bind(u"a"_s, QString::number(6900000000000LL + 1 + (i++ % 100000)));
        benchmark::DoNotOptimize(q.first());
    }
}
BENCHMARK(BM_ItemByBarcode);

// What every scanned line costs when a member card is on the slip.
void BM_MemberPrice(benchmark::State &state)
{
    Db db;
    db.open(Big().path);
    qint64 i = 0;
    for (auto _ : state) {
        const QString card = QString::number(100000 + 1 + (i++ % 50000));
        benchmark::DoNotOptimize(MemberPrice(db, card, 38.0));
    }
}
BENCHMARK(BM_MemberPrice);

void BM_OpenDataFile(benchmark::State &state)
{
    Db db;
    for (auto _ : state)
        db.open(Big().path);
}
BENCHMARK(BM_OpenDataFile);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
