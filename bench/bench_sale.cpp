// A scanned item to the line shown on the sale window, on the big data file, beside its floor:
// the barcode lookup, the member price (card, then level), the insert into the open slip, its
// footer sums and the slip's lines read back for the grid. The floor issues the same statements
// straight through SQLite's C API, prepared once. Both with WAL and synchronous=FULL, as the
// program runs: every scan is its own commit, so the slip survives a power cut. The slip is
// emptied every 20 scans outside the timed part, as a sale would be.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "bigdata.h"
#include "core/admin/autobackup.h"
#include "core/data/background.h"
#include "core/data/db.h"
#include "core/pos/slip.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

constexpr int kSlipLength = 20;

// A private copy of the big file, so the scans do not touch the shared one.
const QString &SaleFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(u"sale.db"_s);
        QFile::copy(bench::SharedBigDataFile(), p);
        return p;
    }();
    return path;
}

qint64 Item(qint64 i)
{
    return 1 + (i * 104729) % 100000;
}
std::string Barcode(qint64 i)
{
    return std::to_string(6900000000000LL + Item(i));
}
std::string Card(qint64 i)
{
    return std::to_string(100001 + (i * 7919) % 50000);
}

// One scan as the sale window makes it: the line rung up, the footer and the lines shown.
void ScanOnce(Db &db, qint64 i)
{
    const std::optional<SlipLine> line =
        ScanIntoSale(db, QString::fromStdString(Barcode(i)), QString::fromStdString(Card(i)));
    const SlipTotals totals = SlipSums(db, SlipKind::Sale);
    Query shown(db, SaleSlipLines(db));
    shown.exec();
    int rows = 0;
    while (shown.next()) {
        benchmark::DoNotOptimize(shown.text(u"goods"_s));
        benchmark::DoNotOptimize(shown.real(u"amount"_s));
        ++rows;
    }
    benchmark::DoNotOptimize(line);
    benchmark::DoNotOptimize(totals);
    benchmark::DoNotOptimize(rows);
}

void BM_ScanToLineShown(benchmark::State &state)
{
    Db db;
    db.open(SaleFile());
    db.exec(u"delete from t_sale"_s);
    qint64 i = 0;
    for (auto _ : state) {
        ScanOnce(db, i);
        if (++i % kSlipLength == 0) {
            state.PauseTiming();
            db.exec(u"delete from t_sale"_s);
            state.ResumeTiming();
        }
    }
    db.exec(u"delete from t_sale"_s);
}
BENCHMARK(BM_ScanToLineShown)->Unit(benchmark::kMicrosecond)->MinTime(1);

// What the cashier feels while the day's automatic backup runs at login: the file's quick check,
// then the copy and its check, on a thread as the program runs them, while the till scans one item
// every 20 ms (a quick cashier) until the backup is done. Reports the scans' wall latencies
// (scan to line shown) as percentiles. Argument 0: the same scans with no backup running, for
// comparison; 1: during the backup; 2: during the backup made as it was before it yielded (one
// VACUUM INTO at the thread's ordinary priority).
void BM_ScanDuringBackup(benchmark::State &state)
{
    const bool backup = state.range(0) != 0;
    const bool yielding = state.range(0) == 1;
    Db db;
    db.open(SaleFile());
    db.exec(u"delete from t_sale"_s);
    QTemporaryDir folder;
    std::vector<double> latencies;
    double backupSeconds = 0;
    bool backupOk = true;
    for (auto _ : state) {
        std::atomic<bool> done = !backup;
        QElapsedTimer backupTime;
        backupTime.start();
        std::thread worker;
        if (backup)
            worker = std::thread([&] {
                std::optional<BackgroundPriority> background;
                if (yielding)
                    background.emplace();
                backupOk = QuickCheckDataFile(SaleFile()).isEmpty();
                const AutoBackupResult r = RunAutomaticBackup(
                    SaleFile(),
                    folder.path(),
                    QDateTime(QDate(2026, 1, 5), QTime(9, 0)),
                    30,
                    yielding ? AutoBackupPace::YieldToTill : AutoBackupPace::Straight);
                backupOk = backupOk && r.ok;
                backupSeconds = double(backupTime.nsecsElapsed()) / 1e9;
                done = true;
            });
        qint64 i = 0;
        while (!done || (!backup && i < 1000)) {
            QElapsedTimer scan;
            scan.start();
            ScanOnce(db, i);
            latencies.push_back(double(scan.nsecsElapsed()) / 1e6);
            if (++i % kSlipLength == 0)
                db.exec(u"delete from t_sale"_s);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (worker.joinable())
            worker.join();
    }
    db.exec(u"delete from t_sale"_s);
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[size_t(q * double(latencies.size() - 1))];
    };
    state.counters["scans"] = double(latencies.size());
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = at(1.0);
    state.counters["backup_s"] = backupSeconds;
    if (!backupOk)
        state.SkipWithError("the backup failed");
}
BENCHMARK(BM_ScanDuringBackup)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

// ---------------------------------------------------------------------------------------------
// The floor.

class Raw
{
public:
    explicit Raw(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_busy_timeout(m_db, 5000);
        exec("pragma journal_mode=wal");
        exec("pragma synchronous=full");
    }
    ~Raw()
    {
        for (sqlite3_stmt *st : m_statements)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    void exec(const char *sql)
    {
        sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_statements.push_back(st);
        return st;
    }

private:
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

void Text(sqlite3_stmt *st, int i, const std::string &s)
{
    sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}
std::string Column(sqlite3_stmt *st, int i)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    return p ? std::string(p) : std::string();
}

void BM_ScanToLineShownFloor(benchmark::State &state)
{
    Raw db(SaleFile());
    db.exec("delete from t_sale");
    sqlite3_stmt *item = db.prepare("select * from t_goods_info where tm=? limit 1");
    sqlite3_stmt *member =
        db.prepare("select hydj from t_member where card=? order by memberid limit 1");
    sqlite3_stmt *level =
        db.prepare("select djzk, zkqy from t_member_dj where hydj=? order by id limit 1");
    sqlite3_stmt *insert = db.prepare(
        "insert into t_sale (goodsid, goods, spec, unit, company, color, store, price, total, "
        "amount, bqj, dpzk, cxyname, bz, till) values (?, ?, ?, ?, ?, ?, '', ?, 1, ?, ?, 100, '', "
        "?, '')");
    sqlite3_stmt *sums = db.prepare("select count(*) as n, coalesce(sum(amount), 0) as a, "
                                    "coalesce(sum(total), 0) as t from t_sale where till = ''");
    sqlite3_stmt *lines =
        db.prepare("select id, goodsid, goods, unit, bqj, price, total, amount, dpzk, cxyname, bz "
                   "from t_sale where till = '' order by id");
    qint64 i = 0;
    for (auto _ : state) {
        Text(item, 1, Barcode(i));
        if (sqlite3_step(item) == SQLITE_ROW) {
            sqlite3_int64 goodsid = 0;
            std::string goods;
            double price = 0;
            // The columns the line copies, by name as the program reads them.
            std::string texts[4];
            const int count = sqlite3_column_count(item);
            for (int c = 0; c < count; ++c) {
                const std::string name = sqlite3_column_name(item, c);
                if (name == "goodsid")
                    goodsid = sqlite3_column_int64(item, c);
                else if (name == "goods")
                    goods = Column(item, c);
                else if (name == "spec")
                    texts[0] = Column(item, c);
                else if (name == "unit")
                    texts[1] = Column(item, c);
                else if (name == "company")
                    texts[2] = Column(item, c);
                else if (name == "color")
                    texts[3] = Column(item, c);
                else if (name == "price")
                    price = sqlite3_column_double(item, c);
            }
            sqlite3_reset(item);

            std::string remark;
            double unit = price;
            Text(member, 1, Card(i));
            if (sqlite3_step(member) == SQLITE_ROW) {
                Text(level, 1, Column(member, 0));
                remark = "非折扣会员";
                if (sqlite3_step(level) == SQLITE_ROW && sqlite3_column_int(level, 1) != 0) {
                    const double percent = sqlite3_column_double(level, 0);
                    unit = std::round(price * percent) / 100.0;
                    remark = "会员" + std::to_string(static_cast<int>(percent)) + "折扣";
                }
                sqlite3_reset(level);
            }
            sqlite3_reset(member);

            sqlite3_bind_int64(insert, 1, goodsid);
            Text(insert, 2, goods);
            for (int t = 0; t < 4; ++t)
                Text(insert, 3 + t, texts[t]);
            sqlite3_bind_double(insert, 7, unit);
            sqlite3_bind_double(insert, 8, unit);
            sqlite3_bind_double(insert, 9, price);
            Text(insert, 10, remark);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        } else {
            sqlite3_reset(item);
        }
        sqlite3_step(sums);
        benchmark::DoNotOptimize(sqlite3_column_double(sums, 1));
        sqlite3_reset(sums);
        int rows = 0;
        while (sqlite3_step(lines) == SQLITE_ROW) {
            benchmark::DoNotOptimize(Column(lines, 2));
            benchmark::DoNotOptimize(sqlite3_column_double(lines, 7));
            ++rows;
        }
        sqlite3_reset(lines);
        benchmark::DoNotOptimize(rows);
        if (++i % kSlipLength == 0) {
            state.PauseTiming();
            db.exec("delete from t_sale");
            state.ResumeTiming();
        }
    }
    db.exec("delete from t_sale");
}
BENCHMARK(BM_ScanToLineShownFloor)->Unit(benchmark::kMicrosecond)->MinTime(1);

} // namespace
