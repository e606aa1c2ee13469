// The money journal: verifying a busy shop's five years of entries (one per bill of the big data
// file, the rest slip and drawer events, 1,000,000 in all) beside its floor, the same hashing of
// the same rows in plain C through SQLite's C API and libsodium; and what one entry adds to a
// posting.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sodium.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bigdata.h"
#include "core/admin/session.h"
#include "core/audit/journal.h"
#include "core/data/clock.h"
#include "core/data/db.h"
#include "core/data/schema.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// The target size of the journal: bills plus filler events; it is raised to the bill count if the
// bills alone are more.
constexpr qint64 kEntries = 1000000;

// SQLITE_DONE and SQLITE_ROW count as success beside SQLITE_OK, so one check serves prepares and
// steps alike; anything else throws with the connection's message.
void Check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// A copy of the big file with its journal: an entry for every bill, with the bill's own figures,
// and slip, drawer and hold events between them up to kEntries, chained as the program chains
// them.
const QString &JournalFile()
{
    static QTemporaryDir dir;
    // The copy and its journal are built on the first call only; later calls return the same path.
    static const QString path = [] {
        const QString p = dir.filePath(u"journal.db"_s);
        QFile::copy(bench::SharedBigDataFile(), p);
        // Owner read and write are set so the copy can be written to even if the source file is
        // read-only.
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
        {
            // A big file built by an older program gains the journal as a login would give it.
            Db db;
            db.open(p);
            if (NeedsUpgrade(db) && !RunUpgrade(db))
                throw std::runtime_error("the big data file could not be upgraded");
        }
        sqlite3 *db = nullptr;
        sqlite3_open(p.toUtf8().constData(), &db);
        // WAL mode and one open transaction for the whole fill; the commit comes after the last
        // insert.
        sqlite3_exec(db, "pragma journal_mode=wal; begin", nullptr, nullptr, nullptr);
        sqlite3_stmt *bills = nullptr;
        // One row per bill in bseqid order, with the bill's line count from a subquery.
        Check(
            sqlite3_prepare_v2(db,
                               "select h.bseqid, h.ywlx, h.amount, h.zkje, h.mlje, h.xjje, h.ylje, "
                               "h.czje, h.zlje, h.jfamount, h.xfcsjs, h.czrq, "
                               "(select count(*) from t_bill_detail d where d.bseqid = h.bseqid) "
                               "from t_bill_header h order by h.bseqid",
                               -1,
                               &bills,
                               nullptr),
            db);
        sqlite3_stmt *insert = nullptr;
        // 18 placeholders; till, userid and username are literals that match what the writer sets
        // on each entry, so the stored row and the hashed entry agree, and the remaining columns
        // are fixed to 0 or ''.
        Check(sqlite3_prepare_v2(
                  db,
                  "insert into t_journal(seq, czrq, till, userid, username, kind, object, bseqid, "
                  "jsbseqid, card, lines, amount, receivable, cash, bank, wallet, changegiven, "
                  "points, uses, balances, jfafter, dzqbafter, kycsafter, reason, detail, "
                  "prevhash, hash) values(?, ?, 'till-1', 1, '收银员', ?, ?, ?, 0, '', ?, ?, ?, "
                  "?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, ?)",
                  -1,
                  &insert,
                  nullptr),
              db);
        std::vector<StoredJournalEntry> bill;
        while (sqlite3_step(bills) == SQLITE_ROW) {
            StoredJournalEntry s;
            JournalEntry &e = s.entry;
            e.bseqid = sqlite3_column_int64(bills, 0);
            e.kind =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(bills, 1)));
            // Only the ywlx '零售退回' becomes a return; every other business type is journalled as a
            // sale.
            e.kind = e.kind == u"零售退回"_s ? JournalKind::Return : JournalKind::Sale;
            e.object = QString::number(e.bseqid);
            e.total = sqlite3_column_double(bills, 2);
            // Receivable is the amount less zkje and mlje: an amount of 100 with zkje 10 and mlje
            // 0.5 gives 89.5.
            e.receivable =
                e.total - sqlite3_column_double(bills, 3) - sqlite3_column_double(bills, 4);
            e.cash = sqlite3_column_double(bills, 5);
            e.bank = sqlite3_column_double(bills, 6);
            e.wallet = sqlite3_column_double(bills, 7);
            e.change = sqlite3_column_double(bills, 8);
            e.points = sqlite3_column_double(bills, 9);
            e.uses = sqlite3_column_int64(bills, 10);
            s.time =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(bills, 11)));
            e.lines = sqlite3_column_int64(bills, 12);
            // Every bill is held in memory, and the bills statement is finalized before the first
            // insert runs.
            bill.push_back(s);
        }
        sqlite3_finalize(bills);
        const QString fillerKinds[] = {JournalKind::LineDeleted,
                                       JournalKind::SlipHeld,
                                       JournalKind::SlipRetrieved,
                                       JournalKind::Drawer};
        // The chain starts from the genesis value; each entry's hash becomes the next entry's
        // prevhash.
        QString prev = JournalGenesis();
        qint64 seq = 0;
        // Numbers and stamps the entry, hashes it over its bytes and the previous hash, then
        // writes the row; the fields must be set before JournalBytes reads them.
        auto write = [&](StoredJournalEntry &s) {
            s.seq = ++seq;
            s.till = u"till-1"_s;
            s.userId = 1;
            s.userName = u"收银员"_s;
            s.prevHash = prev;
            s.hash = JournalHash(JournalBytes(s), prev);
            prev = s.hash;
            const JournalEntry &e = s.entry;
            // The byte arrays live until the step and reset at the end of this call, which is why
            // SQLITE_STATIC binding is enough.
            const QByteArray time = s.time.toUtf8(), kind = e.kind.toUtf8(),
                             object = e.object.toUtf8(), reason = e.reason.toUtf8(),
                             detail = e.detail.toUtf8(), ph = s.prevHash.toLatin1(),
                             h = s.hash.toLatin1();
            int i = 1;
            sqlite3_bind_int64(insert, i++, s.seq);
            sqlite3_bind_text(insert, i++, time.constData(), int(time.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, i++, kind.constData(), int(kind.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, i++, object.constData(), int(object.size()), SQLITE_STATIC);
            sqlite3_bind_int64(insert, i++, e.bseqid);
            sqlite3_bind_int64(insert, i++, e.lines);
            for (double v : {e.total, e.receivable, e.cash, e.bank, e.wallet, e.change, e.points})
                sqlite3_bind_double(insert, i++, v);
            sqlite3_bind_int64(insert, i++, e.uses);
            sqlite3_bind_text(insert, i++, reason.constData(), int(reason.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, i++, detail.constData(), int(detail.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, i++, ph.constData(), int(ph.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, i++, h.constData(), int(h.size()), SQLITE_STATIC);
            // A failed insert throws through Check instead of leaving a gap in the chain.
            Check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
        };
        // The events spread evenly between the bills, each at its bill's time.
        const qint64 total = std::max<qint64>(kEntries, static_cast<qint64>(bill.size()));
        std::size_t next = 0;
        for (qint64 k = 0; k < total; ++k) {
            // Bill n is written at the first k ≥ n × total / bills: with 250,000 bills and
            // 1,000,000 entries, bill n falls at k = 4n with three events after it; the product
            // stays below 10^12 and fits in qint64.
            if (next < bill.size()
                && k >= static_cast<qint64>(next) * total / static_cast<qint64>(bill.size())) {
                write(bill[next++]);
                continue;
            }
            StoredJournalEntry s;
            // An event takes the time of the last bill written, or a fixed time if no bill has
            // been written yet; the kinds cycle through the four in k % 4.
            s.time = next > 0 ? bill[next - 1].time : u"2021-01-01 09:00:00"_s;
            s.entry.kind = fillerKinds[k % 4];
            s.entry.object = u"零售单"_s;
            s.entry.lines = 1;
            s.entry.total = 38;
            s.entry.detail = u"洗剪吹 1 × 38 = 38"_s;
            write(s);
        }
        sqlite3_finalize(insert);
        // The checkpoint folds the WAL back into the file, so the size printed below includes the
        // journal.
        sqlite3_exec(db, "commit; pragma wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::fprintf(stderr,
                     "journal: %lld entries; data file %.1f MB before, %.1f MB with them\n",
                     static_cast<long long>(seq),
                     static_cast<double>(QFileInfo(bench::SharedBigDataFile()).size()) / 1e6,
                     static_cast<double>(QFileInfo(p).size()) / 1e6);
        return p;
    }();
    return path;
}

// Each pass verifies the whole journal; the first finding's text becomes the error if the chain is
// not clean.
void BM_VerifyJournal(benchmark::State &state)
{
    Db db;
    db.open(JournalFile());
    qint64 entries = 0;
    for (auto _ : state) {
        const JournalReport report = VerifyJournal(db);
        if (!report.clean())
            state.SkipWithError(report.findings.first().text.toUtf8().constData());
        entries = report.entries;
    }
    state.counters["entries"] = static_cast<double>(entries);
}
// One iteration only, since one pass reads all 1,000,000 entries.
BENCHMARK(BM_VerifyJournal)->Unit(benchmark::kSecond)->Iterations(1);

// ---------------------------------------------------------------------------------------------
// The floor: the chain alone, in plain C.

struct Bytes
{
    std::vector<unsigned char> data;
    // Each field is one tag byte, a 4-byte big-endian length and the value bytes: integer('#', 42)
    // gives '#', 00 00 00 02, '4', '2'.
    void field(char tag, const void *value, std::size_t size)
    {
        data.push_back(static_cast<unsigned char>(tag));
        const auto n = static_cast<unsigned>(size);
        const unsigned char length[4] = {static_cast<unsigned char>(n >> 24),
                                         static_cast<unsigned char>(n >> 16),
                                         static_cast<unsigned char>(n >> 8),
                                         static_cast<unsigned char>(n)};
        data.insert(data.end(), length, length + 4);
        const auto *p = static_cast<const unsigned char *>(value);
        data.insert(data.end(), p, p + size);
    }
    void text(char tag, sqlite3_stmt *st, int column)
    {
        field(tag, sqlite3_column_text(st, column), sqlite3_column_bytes(st, column));
    }
    // Integers are written as decimal text.
    void integer(char tag, long long v)
    {
        char buf[32];
        field(tag, buf, static_cast<std::size_t>(std::snprintf(buf, sizeof buf, "%lld", v)));
    }
    // Numbers are written with six decimals; a value that rounds to "-0.000000" is written as
    // "0.000000", so negative zero and tiny negatives encode the same as zero.
    void number(char tag, double v)
    {
        char buf[64];
        int n = std::snprintf(buf, sizeof buf, "%.6f", v);
        if (std::strcmp(buf, "-0.000000") == 0)
            n = std::snprintf(buf, sizeof buf, "0.000000");
        field(tag, buf, static_cast<std::size_t>(n));
    }
};

// The statement is prepared inside the timed loop, as a full verify would prepare its read.
void BM_VerifyJournalFloor(benchmark::State &state)
{
    if (sodium_init() < 0)
        state.SkipWithError("libsodium");
    sqlite3 *db = nullptr;
    sqlite3_open_v2(JournalFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 entries = 0;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db,
                           "select seq, czrq, till, userid, username, kind, object, bseqid, "
                           "jsbseqid, card, lines, amount, receivable, cash, bank, wallet, "
                           "changegiven, points, uses, balances, jfafter, dzqbafter, kycsafter, "
                           "reason, detail, prevhash, hash from t_journal order by seq",
                           -1,
                           &st,
                           nullptr);
        // prev holds the hash that the next row's prevhash must equal: 64 hex characters and a
        // terminator.
        char prev[65];
        std::memset(prev, '0', 64);
        prev[64] = 0;
        long long expect = 1;
        qint64 bad = 0;
        entries = 0;
        Bytes b;
        while (sqlite3_step(st) == SQLITE_ROW) {
            b.data.clear();
            const long long seq = sqlite3_column_int64(st, 0);
            // Fields are added in column order, each under its own tag; the floor finds no broken
            // entries only if these bytes equal the bytes the program hashed.
            b.integer('#', seq);
            b.text('t', st, 1);
            b.text('T', st, 2);
            b.integer('u', sqlite3_column_int64(st, 3));
            b.text('U', st, 4);
            b.text('k', st, 5);
            b.text('o', st, 6);
            b.integer('b', sqlite3_column_int64(st, 7));
            b.integer('j', sqlite3_column_int64(st, 8));
            b.text('m', st, 9);
            b.integer('l', sqlite3_column_int64(st, 10));
            // One tag each for amount, receivable, cash, bank, wallet, changegiven and points,
            // columns 11 to 17.
            const char numbers[] = "ARCBWZP";
            for (int i = 0; i < 7; ++i)
                b.number(numbers[i], sqlite3_column_double(st, 11 + i));
            b.integer('N', sqlite3_column_int64(st, 18));
            b.integer('h', sqlite3_column_int64(st, 19));
            b.number('p', sqlite3_column_double(st, 20));
            b.number('w', sqlite3_column_double(st, 21));
            b.integer('n', sqlite3_column_int64(st, 22));
            b.text('r', st, 23);
            b.text('d', st, 24);
            const auto *stored = reinterpret_cast<const char *>(sqlite3_column_text(st, 26));
            const auto *storedPrev = reinterpret_cast<const char *>(sqlite3_column_text(st, 25));
            crypto_hash_sha256_state h;
            crypto_hash_sha256_init(&h);
            crypto_hash_sha256_update(&h, b.data.data(), b.data.size());
            // The digest covers the field bytes followed by the row's stored 64-character prevhash
            // text.
            crypto_hash_sha256_update(&h, reinterpret_cast<const unsigned char *>(storedPrev), 64);
            unsigned char out[crypto_hash_sha256_BYTES];
            crypto_hash_sha256_final(&h, out);
            char hex[65];
            sodium_bin2hex(hex, sizeof hex, out, sizeof out);
            // An entry is bad if its seq breaks the run from 1, its prevhash is not the previous
            // row's stored hash, or its stored hash differs from the one computed here; bad
            // entries are counted and the scan goes on.
            if (seq != expect || std::memcmp(storedPrev, prev, 64) != 0
                || std::memcmp(stored, hex, 64) != 0)
                ++bad;
            // The next check uses the stored hash, not the computed one, so one bad row does not
            // mark every row after it.
            std::memcpy(prev, stored, 64);
            expect = seq + 1;
            ++entries;
        }
        sqlite3_finalize(st);
        // Any bad entry marks the benchmark with an error after the full pass has been timed.
        if (bad != 0)
            state.SkipWithError("the floor found broken entries");
    }
    sqlite3_close(db);
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_VerifyJournalFloor)->Unit(benchmark::kSecond)->Iterations(1);

// What one entry costs inside a posting's transaction: the head read, the hash and the insert
// (the commit, shared with the posting, outside the timed part).
void BM_AppendJournalEntry(benchmark::State &state)
{
    // Each pass appends a real entry to the journal file, so the file grows with the iteration
    // count.
    Db db;
    db.open(JournalFile());
    Session session;
    session.userId = 1;
    session.userName = u"收银员"_s;
    const Clock clock;
    JournalEntry e;
    e.kind = JournalKind::LineDeleted;
    e.object = u"零售单"_s;
    e.lines = 1;
    e.total = 38;
    e.detail = u"洗剪吹 1 × 38 = 38"_s;
    for (auto _ : state) {
        // Opening the transaction is left out of the timed part, as are the commit and its release
        // below.
        state.PauseTiming();
        auto tx = std::make_unique<Transaction>(db);
        state.ResumeTiming();
        // The head read, hashing and insert for one line-deleted entry with fixed figures, timed
        // inside an open transaction.
        benchmark::DoNotOptimize(AppendJournal(db, session, clock, e));
        state.PauseTiming();
        tx->commit();
        tx.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendJournalEntry)->Unit(benchmark::kMicrosecond);

} // namespace
