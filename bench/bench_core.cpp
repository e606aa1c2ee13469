// Benchmarks of the data module's hot paths on a data file of a busy shop's size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/admin/password.h"
#include "core/data/db.h"
#include "core/data/ids.h"
#include "core/data/schema.h"
#include "core/members/birthdays.h"
#include "core/members/members.h"
#include "core/members/pricerule.h"
#include "core/text/pinyin.h"
#include "floor.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// A data file with 50,000 members and 100,000 items, built once.
struct BigFile
{
    // The directory owns the file and removes it when the BigFile is destroyed at exit.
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
        Query member(
            db,
            u"insert into t_member(memberid, card, member, pym, hydj, csrq, jdrq, sj, "
            u"address, jf, dzqb) values(:a, :b, :c, :d, '金卡', :e, :f, :g, :h, :i, :j)"_s);
        // Birthdays step by 7919 days modulo 18,000 from a fixed day, spreading them over about 49
        // years: member 1 gets day 7919, member 3 gets 23,757 mod 18,000 = 5757.
        const QDate born(1960, 1, 1);
        for (int i = 1; i <= 50000; ++i) {
            const QString name = u"会员"_s + QString::number(i);
            // Cards run from 100001 to 150000, so card 100000 + i always matches member i.
            member.bind(u"a"_s, i)
                .bind(u"b"_s, QString::number(100000 + i))
                .bind(u"c"_s, name)
                .bind(u"d"_s, PinyinInitials(name))
                .bind(u"e"_s, born.addDays((i * 7919) % 18000))
                .bind(u"f"_s, QDate(2020, 1, 1).addDays(i % 2000))
                .bind(u"g"_s, QString::number(13800000000LL + i))
                .bind(u"h"_s, u"幸福路"_s + QString::number(i) + u"号"_s)
                .bind(u"i"_s, i % 1000)
                .bind(u"j"_s, (i % 500) * 1.5)
                .exec();
        }
        Query item(db, u"insert into t_goods_info(goodsid, goods, tm) values(:a, :b, :c)"_s);
        // Barcodes are 6900000000000 + i for i from 1 to 100,000, the range the scan benchmark
        // cycles through.
        for (int i = 1; i <= 100000; ++i)
            item.bind(u"a"_s, i)
                .bind(u"b"_s, u"洗剪吹套餐"_s + QString::number(i))
                .bind(u"c"_s, QString::number(6900000000000LL + i))
                .exec();
        tx.commit();
    }
};

// The file is built on the first call and shared by every benchmark in the process; the build
// itself is never timed as part of a benchmark.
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
    qint64 i = 0;
    for (auto _ : state) {
        // The statement the till keeps for a scan.
        Query &q = db.prepared(u"select * from t_goods_info where tm=:a limit 1"_s);
        // i cycles through all 100,000 barcodes, so each scan hits an item that exists.
        q.bind(u"a"_s, QString::number(6900000000000LL + 1 + (i++ % 100000)));
        benchmark::DoNotOptimize(q.first() ? q.text(u"goods"_s) : QString());
        q.finish();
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
        // Cycles through every one of the 50,000 cards, so the price is looked up for a different
        // member on each pass.
        const QString card = QString::number(100000 + 1 + (i++ % 50000));
        benchmark::DoNotOptimize(MemberPrice(db, card, 38.0));
    }
}
BENCHMARK(BM_MemberPrice);

void BM_OpenDataFile(benchmark::State &state)
{
    Db db;
    // Opens the same file on one Db object over and over.
    for (auto _ : state)
        db.open(Big().path);
}
BENCHMARK(BM_OpenDataFile);

// The floor of the member reads: a hand-written statement through SQLite's C API, prepared once,
// every column read as what it is stored as (numbers as numbers), texts turned into QString as
// the program must.
struct RawFile
{
    sqlite3 *db = nullptr;
    RawFile()
    {
        sqlite3_open_v2(Big().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~RawFile()
    {
        sqlite3_close(db);
    }
    sqlite3_stmt *prepare(const char *sql) const
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        return st;
    }
};

// Reads every column as stored and returns the figure that keeps the reads live.
qint64 ReadRow(sqlite3_stmt *st)
{
    return bench::ReadTypedRow(st);
}

// What the login shows: members whose birthday falls in the next three days.
void BM_BirthdayList(benchmark::State &state)
{
    Db db;
    db.open(Big().path);
    for (auto _ : state)
        benchmark::DoNotOptimize(UpcomingBirthdays(db, QDate(2026, 5, 1)));
}
BENCHMARK(BM_BirthdayList)->Unit(benchmark::kMicrosecond);

void BM_BirthdayList_Floor(benchmark::State &state)
{
    RawFile raw;
    // substr(csrq, 6, 5) takes the month-day part of a date stored as YYYY-MM-DD text, so the
    // three binds pick three calendar days of any year.
    sqlite3_stmt *st =
        raw.prepare("select memberid, hydj, card, member, sex, csrq, jdrq, bz from t_member "
                    "where substr(csrq, 6, 5) in (?, ?, ?) order by substr(csrq, 6, 5), card");
    for (auto _ : state) {
        // SQLITE_STATIC is enough because the bound texts are string literals that live for the
        // whole run.
        sqlite3_bind_text(st, 1, "05-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "05-02", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, "05-03", -1, SQLITE_STATIC);
        qint64 bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            bytes += ReadRow(st);
        // The reset lets the same statement run on the next pass; it is bound again then.
        sqlite3_reset(st);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(st);
}
BENCHMARK(BM_BirthdayList_Floor)->Unit(benchmark::kMicrosecond);

// One member read whole, as the editor and every balance operation do.
void BM_LoadMember(benchmark::State &state)
{
    Db db;
    db.open(Big().path);
    qint64 i = 0;
    // Member ids cycle from 1 to 50,000, so every load finds a member.
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadMember(db, 1 + (i++ % 50000)));
}
BENCHMARK(BM_LoadMember);

void BM_LoadMember_Floor(benchmark::State &state)
{
    RawFile raw;
    sqlite3_stmt *st = raw.prepare("select * from t_member where memberid=?");
    qint64 i = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, 1 + (i++ % 50000));
        qint64 bytes = 0;
        // A missing row would leave bytes at zero; with ids 1 to 50,000 every step finds one.
        if (sqlite3_step(st) == SQLITE_ROW)
            bytes = ReadRow(st);
        sqlite3_reset(st);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(st);
}
BENCHMARK(BM_LoadMember_Floor);

} // namespace

int main(int argc, char **argv)
{
    // The QCoreApplication is created before any benchmark runs, so the Qt classes they use have
    // an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Runs the benchmarks registered with BENCHMARK, filtered by the command-line flags read by
    // Initialize; the result is 0 whatever they report.
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
