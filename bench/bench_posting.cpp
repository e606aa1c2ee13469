// Posting a 5-line member sale on the big data file, beside its floor: the same statements
// issued straight through SQLite's C API with statements prepared once. Both run with WAL and
// synchronous=FULL, as the program does. The slip is rung up (and the WAL emptied) outside the
// timed part; "pages" counts the WAL frames one posting writes.
#include <benchmark/benchmark.h>
#include <cmath>
#include <sqlite3.h>
#include <string>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "bigdata.h"
#include "core/admin/session.h"
#include "core/data/clock.h"
#include "core/data/db.h"
#include "core/pos/posting.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Both benchmarks ring up this many lines per slip, each with total 1 and price and amount 38, so
// every posting handles a five-line sale worth 190.
constexpr int kLines = 5;

// A private copy of the big file, so the postings do not grow the shared one.
const QString &PostingFile()
{
    // The directory is static, so the copy inside it lives until the process exits and is shared
    // by both posting benchmarks and all their iterations.
    static QTemporaryDir dir;
    // The lambda runs only on the first call, so the big file is copied once per process and later
    // calls return the same path.
    static const QString path = [] {
        const QString p = dir.filePath(u"posting.db"_s);
        QFile::copy(bench::SharedBigDataFile(), p);
        return p;
    }();
    return path;
}

// Maps iteration i to a card text in 100001..150000. For example, i=0 gives "100001" and i=1 gives
// 100001 + 7919 = "107920". Both benchmarks start i at 0, so they look up the same cards in the
// same order.
QString Card(qint64 i)
{
    return QString::number(100001 + (i * 7919) % 50000);
}

// Picks the goods id of line k of slip i, in 1..100000. For example, i=0, k=1 gives 1 + 7907 =
// 7908, and i=1, k=0 gives 1 + 104729 % 100000 = 4730.
qint64 Item(qint64 i, int k)
{
    return 1 + (i * 104729 + k * 7907) % 100000;
}

// ---------------------------------------------------------------------------------------------

void BM_PostMemberSale(benchmark::State &state)
{
    Db db;
    db.open(PostingFile());
    Session session;
    session.userId = 1;
    const Clock clock;
    QSqlQuery raw(db.connection());
    // i numbers the iterations and picks each slip's card and items. pages sums the WAL frames
    // over all iterations.
    qint64 i = 0;
    double pages = 0;
    for (auto _ : state) {
        // Ringing up the slip and emptying the WAL are paused out of the timing, so only
        // PostCheckout is measured.
        state.PauseTiming();
        {
            // The five inserts commit as one transaction before the checkpoint, so the slip rows
            // are already in the database file when the WAL is emptied.
            Transaction tx(db);
            Query &add = db.prepared(u"insert into t_sale(goodsid, goods, price, total, amount) "
                                     "values(:g, 'x', 38, 1, 38)"_s);
            for (int k = 0; k < kLines; ++k)
                add.bind(u"g"_s, Item(i, k)).exec();
            tx.commit();
        }
        raw.exec(u"pragma wal_checkpoint(TRUNCATE)"_s);
        raw.finish();
        // The input carries only the member card and 200 tendered, the same 200 the floor binds
        // into its header.
        CheckoutInput in;
        in.slip.card = Card(i);
        in.tendered = 200;
        state.ResumeTiming();

        // DoNotOptimize keeps the posting's result from being discarded by the compiler.
        benchmark::DoNotOptimize(PostCheckout(db, session, clock, in));

        state.PauseTiming();
        // A PASSIVE checkpoint returns one row. Its column 1 is the number of frames in the WAL,
        // which right after the truncation is the number of pages this posting wrote.
        raw.exec(u"pragma wal_checkpoint(PASSIVE)"_s);
        raw.next();
        pages += raw.value(1).toDouble();
        raw.finish();
        ++i;
        state.ResumeTiming();
    }
    // kAvgIterations divides the summed frames by the iteration count, so "pages" is reported per
    // posting.
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
}
// MinTime(1) keeps iterating until at least one second has been timed. Each iteration adds one
// more bill to the copied file.
BENCHMARK(BM_PostMemberSale)->Unit(benchmark::kMillisecond)->MinTime(1);

// ---------------------------------------------------------------------------------------------
// The floor.

class Raw
{
public:
    // Sets WAL and synchronous=FULL on this connection, so the floor commits under the same
    // journal settings as the program. The busy timeout is 5000 ms.
    explicit Raw(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_busy_timeout(m_db, 5000);
        exec("pragma journal_mode=wal");
        exec("pragma synchronous=full");
    }
    // Every statement made by prepare is finalized before the connection is closed. sqlite3_close
    // will not close a connection that still has unfinalized statements.
    ~Raw()
    {
        for (sqlite3_stmt *st : m_statements)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    // Copying is deleted because the destructor releases the handle and statements. A copy would
    // finalize and close them a second time.
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    void exec(const char *sql)
    {
        sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    }
    // A failed prepare throws with SQLite's message. Each successful statement is recorded so the
    // destructor finalizes it, which means callers never finalize these statements themselves.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_statements.push_back(st);
        return st;
    }
    sqlite3 *handle()
    {
        return m_db;
    }

private:
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

// Runs a statement that returns no rows, then resets it so it can be stepped again. Bindings
// survive the reset, so only the parameters that change need rebinding.
void Done(sqlite3_stmt *st)
{
    sqlite3_step(st);
    sqlite3_reset(st);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so the string need not outlive the
// bind.
void Text(sqlite3_stmt *st, int i, const std::string &s)
{
    sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Prepares all statements once, before the loop, then replays by hand the reads and writes of one
// member-sale posting.
void BM_PostMemberSaleFloor(benchmark::State &state)
{
    // Raw opens its own connection on the same private copy, so bills posted by BM_PostMemberSale
    // in this process are already in the file.
    Raw db(PostingFile());
    sqlite3_stmt *addLine = db.prepare(
        "insert into t_sale(goodsid, goods, price, total, amount) values(?, 'x', 38, 1, 38)");
    sqlite3_stmt *slip = db.prepare(
        "select goodsid, coalesce(store, ''), price, total, amount, cxyname, bz from t_sale "
        "where till = '' order by id");
    sqlite3_stmt *member =
        db.prepare("select memberid, jf, dzqb, kycs, xfcs, xfmm from t_member where card=?");
    sqlite3_stmt *settings = db.prepare(
        "select ZHENGDAN, ZHENGDANJIFEN, ZHENGDANBEISHU, DANPIN, DANPINBEISHU from t_jbsz");
    sqlite3_stmt *customer =
        db.prepare("select companyid from t_company_info where companyinfo='散客'");
    sqlite3_stmt *bill = db.prepare("select max(bseqid) as id from t_bseqid");
    sqlite3_stmt *item = db.prepare("select jjtc, dpjfqy, dpjf from t_goods_info where goodsid=?");
    sqlite3_stmt *packSel = db.prepare("select packthno from t_packthno where goodsid=?");
    sqlite3_stmt *storeSel =
        db.prepare("select id, total, amount, price from t_store where store='' and goodsid=?");
    sqlite3_stmt *storeUpd = db.prepare("update t_store set total=?, amount=?, price=? where id=?");
    sqlite3_stmt *stockSel = db.prepare("select total, amount from t_stock where goodsid=?");
    sqlite3_stmt *stockUpd =
        db.prepare("update t_stock set total=?, amount=?, price=? where goodsid=?");
    sqlite3_stmt *jxcSel =
        db.prepare("select totalls, amountls, lsml, total, amount from t_jxc where goodsid=?");
    sqlite3_stmt *jxcUpd = db.prepare("update t_jxc set totalls=?, amountls=?, lsml=?, lsmll=?, "
                                      "total=?, amount=? where goodsid=?");
    sqlite3_stmt *detail = db.prepare(
        "insert into t_bill_detail(bseqid, ywlx, goodsid, companyid, memberid, price, total, "
        "amount, userid, cxyid, cb, ml, mll, store, jjtc, fsrq, czrq, tjyf, bz, jf, jfbs) "
        "values(?, '零售出库', ?, ?, ?, ?, ?, ?, 1, 0, ?, ?, ?, '', ?, '2026-05-01 00:00:00', "
        "'2026-05-01 10:00:00', '2026-05', '', 0, ?)");
    sqlite3_stmt *packUpd = db.prepare("update t_packthno set packthno=?, pjcb=? where goodsid=?");
    sqlite3_stmt *packIns =
        db.prepare("insert into t_packthno(goodsid, packthno, pjcb) values(?, ?, ?)");
    sqlite3_stmt *header = db.prepare(
        "insert into t_bill_header(bseqid, ywlx, companyid, card, zdzk, zkje, amount, yjs, wjs, "
        "yhje, mlje, czje, xjje, ylje, ssje, zlje, userid, jbrid, store, fsrq, czrq, jfamount, "
        "kdsl, bz, jfjs, xfcsjs, qxjb) values(?, '零售出库', ?, ?, 100, 0, ?, ?, 0, 0, 0, 0, ?, 0, "
        "200, ?, 1, 0, '', '2026-05-01 00:00:00', '2026-05-01 10:00:00', ?, 1, '', 0, 0, 0)");
    sqlite3_stmt *memberUpd =
        db.prepare("update t_member set xfcs=?, jf=?, dzqb=?, kycs=? where memberid=?");
    sqlite3_stmt *journal = db.prepare(
        "insert into t_member_gz(card, cznr, amount, xfjf, xfqb, xfcs, fsrq, userid, bseqid, bz) "
        "values(?, '零售出库', ?, ?, 0, 0, '2026-05-01 10:00:00', 1, ?, '综合结算')");
    // Removes the slip lines once the bill is written, so the next iteration's slip holds only its
    // own five lines.
    sqlite3_stmt *clear = db.prepare("delete from t_sale where till = ''");

    qint64 i = 0;
    double pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // begin immediate takes the write lock at once. The commit and the TRUNCATE checkpoint
        // that follow leave an empty WAL before timing resumes.
        db.exec("begin immediate");
        for (int k = 0; k < kLines; ++k) {
            sqlite3_bind_int64(addLine, 1, Item(i, k));
            Done(addLine);
        }
        db.exec("commit");
        sqlite3_wal_checkpoint_v2(
            db.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        const std::string card = Card(i).toStdString();
        state.ResumeTiming();

        // The whole posting runs in one immediate transaction, and its commit under
        // synchronous=FULL falls inside the timed part.
        db.exec("begin immediate");
        std::vector<std::pair<qint64, double>> lines;
        // Only goodsid and amount of each unsold line are kept, in id order.
        while (sqlite3_step(slip) == SQLITE_ROW)
            lines.emplace_back(sqlite3_column_int64(slip, 0), sqlite3_column_double(slip, 4));
        sqlite3_reset(slip);
        Text(member, 1, card);
        sqlite3_step(member);
        const qint64 memberId = sqlite3_column_int64(member, 0);
        const double jf = sqlite3_column_double(member, 1);
        const double dzqb = sqlite3_column_double(member, 2);
        const qint64 kycs = sqlite3_column_int64(member, 3);
        const qint64 xfcs = sqlite3_column_int64(member, 4);
        sqlite3_reset(member);
        sqlite3_step(settings);
        const double step = sqlite3_column_double(settings, 1);
        const double multiple = sqlite3_column_double(settings, 2);
        sqlite3_reset(settings);
        sqlite3_step(customer);
        const qint64 companyId = sqlite3_column_int64(customer, 0);
        sqlite3_reset(customer);
        sqlite3_step(bill);
        // The next bill number is the largest stored one plus 1. On an empty table max() is NULL,
        // which column_int64 reads as 0, so the number would be 1.
        const qint64 bseqid = sqlite3_column_int64(bill, 0) + 1;
        sqlite3_reset(bill);

        double total = 0;
        for (const auto &[goodsId, amount] : lines) {
            sqlite3_bind_int64(item, 1, goodsId);
            sqlite3_step(item);
            const double jjtc = sqlite3_column_double(item, 0);
            const int points = sqlite3_column_int(item, 1);
            sqlite3_reset(item);
            sqlite3_bind_int64(packSel, 1, goodsId);
            // Goods without a t_packthno row start at 1; otherwise the stored count plus 1 is
            // used, so 5 becomes 6.
            const bool havePack = sqlite3_step(packSel) == SQLITE_ROW;
            const qint64 pack = havePack ? sqlite3_column_int64(packSel, 0) + 1 : 1;
            sqlite3_reset(packSel);

            sqlite3_bind_int64(storeSel, 1, goodsId);
            sqlite3_step(storeSel);
            const qint64 storeId = sqlite3_column_int64(storeSel, 0);
            // One unit leaves the store row: quantity drops by 1 and value drops by the unit price
            // c. The new price is value over quantity, or 0 when none remain. For example, 10
            // units worth 380 at 38 become 9 units worth 342 at 38.
            double t = sqlite3_column_double(storeSel, 1) - 1;
            double v = sqlite3_column_double(storeSel, 2);
            const double c = sqlite3_column_double(storeSel, 3);
            sqlite3_reset(storeSel);
            v -= c;
            sqlite3_bind_double(storeUpd, 1, t);
            sqlite3_bind_double(storeUpd, 2, v);
            sqlite3_bind_double(storeUpd, 3, t != 0 ? v / t : 0);
            sqlite3_bind_int64(storeUpd, 4, storeId);
            Done(storeUpd);

            sqlite3_bind_int64(stockSel, 1, goodsId);
            sqlite3_step(stockSel);
            // Stock is updated the same way but with the store's unit price c. The resulting
            // average is also written as the pack cost below.
            t = sqlite3_column_double(stockSel, 0) - 1;
            v = sqlite3_column_double(stockSel, 1) - c;
            sqlite3_reset(stockSel);
            const double average = t != 0 ? v / t : 0;
            sqlite3_bind_double(stockUpd, 1, t);
            sqlite3_bind_double(stockUpd, 2, v);
            sqlite3_bind_double(stockUpd, 3, average);
            sqlite3_bind_int64(stockUpd, 4, goodsId);
            Done(stockUpd);

            sqlite3_bind_int64(jxcSel, 1, goodsId);
            sqlite3_step(jxcSel);
            const double totalls = sqlite3_column_double(jxcSel, 0) + 1;
            const double amountls = sqlite3_column_double(jxcSel, 1) + amount;
            const double lsml = sqlite3_column_double(jxcSel, 2) + amount - c;
            const double jt = sqlite3_column_double(jxcSel, 3) - 1;
            const double ja = sqlite3_column_double(jxcSel, 4) - c;
            sqlite3_reset(jxcSel);
            sqlite3_bind_double(jxcUpd, 1, totalls);
            sqlite3_bind_double(jxcUpd, 2, amountls);
            sqlite3_bind_double(jxcUpd, 3, lsml);
            sqlite3_bind_double(jxcUpd, 4, amountls != 0 ? lsml / amountls * 100 : 0);
            sqlite3_bind_double(jxcUpd, 5, jt);
            sqlite3_bind_double(jxcUpd, 6, ja);
            sqlite3_bind_int64(jxcUpd, 7, goodsId);
            Done(jxcUpd);

            // The detail row records the line amount as both price and amount with total 1, cost
            // c, and margin amount - c. Its rate is that margin over the amount times 100.
            sqlite3_bind_int64(detail, 1, bseqid);
            sqlite3_bind_int64(detail, 2, goodsId);
            sqlite3_bind_int64(detail, 3, companyId);
            sqlite3_bind_int64(detail, 4, memberId);
            sqlite3_bind_double(detail, 5, amount);
            sqlite3_bind_double(detail, 6, 1);
            sqlite3_bind_double(detail, 7, amount);
            sqlite3_bind_double(detail, 8, c);
            sqlite3_bind_double(detail, 9, amount - c);
            sqlite3_bind_double(detail, 10, (amount - c) / amount * 100);
            sqlite3_bind_double(detail, 11, jjtc);
            sqlite3_bind_int(detail, 12, points);
            Done(detail);

            sqlite3_bind_int64(packUpd, 1, pack);
            sqlite3_bind_double(packUpd, 2, average);
            sqlite3_bind_int64(packUpd, 3, goodsId);
            Done(packUpd);
            // sqlite3_changes counts rows touched by the last statement on this connection, the
            // update. Zero means the goods had no row, so one is inserted with the same values.
            if (sqlite3_changes(db.handle()) == 0) {
                sqlite3_bind_int64(packIns, 1, goodsId);
                sqlite3_bind_int64(packIns, 2, pack);
                sqlite3_bind_double(packIns, 3, average);
                Done(packIns);
            }
            // With five lines of 38, total reaches 190.
            total += amount;
        }
        // earned is multiple times the whole steps in total. With step 100, multiple 1 and total
        // 190, trunc(1.9) = 1 gives 1 point. A zero step earns nothing.
        const double earned = step != 0 ? multiple * std::trunc(total / step) : 0;
        sqlite3_bind_int64(header, 1, bseqid);
        sqlite3_bind_int64(header, 2, companyId);
        Text(header, 3, card);
        sqlite3_bind_double(header, 4, total);
        sqlite3_bind_double(header, 5, total);
        // The tendered 200 less its change equals total, and the change itself is 200 - total. For
        // 190, these are 190 and 10.
        sqlite3_bind_double(header, 6, 200 - (200 - total));
        sqlite3_bind_double(header, 7, 200 - total);
        sqlite3_bind_double(header, 8, earned);
        Done(header);
        // The member's count rises by 1 and points by earned; the other two columns are written
        // back as read.
        sqlite3_bind_int64(memberUpd, 1, xfcs + 1);
        sqlite3_bind_double(memberUpd, 2, jf + earned);
        sqlite3_bind_double(memberUpd, 3, dzqb);
        sqlite3_bind_int64(memberUpd, 4, kycs);
        sqlite3_bind_int64(memberUpd, 5, memberId);
        Done(memberUpd);
        Text(journal, 1, card);
        sqlite3_bind_double(journal, 2, total);
        sqlite3_bind_double(journal, 3, earned);
        sqlite3_bind_int64(journal, 4, bseqid);
        Done(journal);
        Done(clear);
        db.exec("commit");

        state.PauseTiming();
        int frames = 0;
        // After the truncation before timing, the WAL frame count reported here is the number of
        // pages this posting wrote.
        sqlite3_wal_checkpoint_v2(
            db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
        pages += frames;
        ++i;
        state.ResumeTiming();
    }
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PostMemberSaleFloor)->Unit(benchmark::kMillisecond)->MinTime(1);

// How long the big file takes to build.
void BM_BuildBigDataFile(benchmark::State &state)
{
    // Each iteration builds the file in a fresh temporary directory, which is removed when the
    // iteration ends. Iterations(1) times a single build in seconds.
    for (auto _ : state) {
        QTemporaryDir dir;
        bench::BuildBigDataFile(dir.filePath(u"big.db"_s));
    }
}
BENCHMARK(BM_BuildBigDataFile)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
