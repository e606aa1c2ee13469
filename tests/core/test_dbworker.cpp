#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <QDate>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "core/data/db.h"
#include "core/data/dbworker.h"
#include "core/reports/rowstore.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Statements that only a cancel ends in a test's lifetime: on the file, a count far enough; the
// server sleeps (a count there would fill its temporary files).
const QString kEndless = u"with recursive c(x) as (select 1 union all select x + 1 from c "
                         "where x < 4000000000) select count(*) from c"_s;
const QString kServerEndless = u"select pg_sleep(600)"_s;

class DbWorkerTest : public test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, DbWorkerTest, test::AllEngines(), test::EngineName);

TEST_P(DbWorkerTest, ReadsCommittedDataOnItsOwnConnectionAndCancelsOnlyTheRunningStatement)
{
    for (int i = 1; i <= 3; ++i)
        Query(db, u"insert into t_goods_info (goodsid, goods) values (:i, :n)"_s)
            .bind(u"i"_s, i)
            .bind(u"n"_s, u"项目"_s + QString::number(i))
            .exec();

    DbWorker worker(db.path());
    // A cursor left open by one job is read on by the next ones, on either engine.
    std::unique_ptr<Query> cursor;
    QStringList rest;
    worker.run([&](Db &w) {
        EXPECT_TRUE(w.isReadOnly());
        cursor = std::make_unique<Query>(w, u"select goods from t_goods_info order by goodsid"_s);
        cursor->keepAsCursor();
        cursor->exec();
        ASSERT_TRUE(cursor->next());
        EXPECT_EQ(cursor->text(u"goods"_s), u"项目1"_s);
    });

    // A long statement is stopped from this thread; the open cursor is not touched by it.
    const QString endlessSql = db.isServer() ? kServerEndless : kEndless;
    const DbWorker::Ticket endless = worker.post([&endlessSql](Db &w) {
        w.scalar(endlessSql);
    });
    EXPECT_FALSE(endless.waitFor(200));
    endless.cancel();
    EXPECT_THROW(endless.wait(), DbError);
    EXPECT_TRUE(endless.cancelled());

    worker.run([&](Db &w) {
        while (cursor->next())
            rest << cursor->text(u"goods"_s);
        cursor.reset();
        // The worker cannot write, and sees what the main connection committed.
        EXPECT_THROW(w.exec(u"delete from t_goods_info"_s), DbError);
        EXPECT_EQ(w.scalar(u"select count(*) from t_goods_info where goodsid <= 3"_s).toInt(), 3);
    });
    EXPECT_EQ(rest, (QStringList{u"项目2"_s, u"项目3"_s}));

    // A job's own failure comes back to the caller.
    EXPECT_THROW(worker.run([](Db &w) {
        w.scalar(u"select * from no_such_table"_s);
    }),
                 DbError);
    EXPECT_THROW(DbWorker(db.isServer() ? test::TestServerDatabase(u"mv_no_such_database"_s)
                                        : home.file(u"missing.db"_s)),
                 DbError);
}

// A job that does its own work between statements (writing a file row by row) sees its ticket
// and stops when cancelled, without a statement to interrupt.
TEST(DbWorker, AWatchedJobSeesItsOwnCancel)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    DbWorker worker(db.path());
    std::atomic<bool> started{false};
    int rounds = 0;
    const DbWorker::Ticket ticket = worker.postWatched([&](Db &, const DbWorker::Ticket &self) {
        started = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!self.cancelled() && std::chrono::steady_clock::now() < until) {
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    while (!started)
        std::this_thread::yield();
    EXPECT_FALSE(ticket.waitFor(100));
    ticket.cancel();
    EXPECT_TRUE(ticket.waitFor(10000));
    EXPECT_NO_THROW(ticket.wait());
    EXPECT_GT(rounds, 0);
    // The next job runs as usual.
    worker.run([](Db &w) {
        EXPECT_EQ(w.scalar(u"select 1"_s).toInt(), 1);
    });
}

TEST(RowStore, KeepsAFewRowsInMemoryAndReadsTheOthersBackUnchanged)
{
    const int held = 2 * RowStore::kPageRows;
    RowStore store(held);
    const int rows = RowStore::kPageRows * 6 + 17;
    // Every kind of value a driver gives, nulls of a type among them.
    auto rowOf = [](int i) {
        return QVariantList{i,
                            u"名称"_s + QString::number(i),
                            i * 0.25,
                            i % 7 == 0 ? QVariant() : QVariant(qint64(i) << 33),
                            QVariant(QMetaType(QMetaType::QString)),
                            i % 3 == 0 ? QVariant(u""_s) : QVariant(QDate(2025, 1, 1).addDays(i)),
                            QVariant(QString())};
    };
    auto expectRow = [&](const QVariantList &got, int i) {
        const QVariantList want = rowOf(i);
        ASSERT_EQ(got.size(), want.size()) << i;
        for (int c = 0; c < want.size(); ++c) {
            EXPECT_EQ(got.at(c), want.at(c)) << i << ' ' << c;
            EXPECT_EQ(got.at(c).typeId(), want.at(c).typeId()) << i << ' ' << c;
            EXPECT_EQ(got.at(c).isNull(), want.at(c).isNull()) << i << ' ' << c;
        }
    };
    for (int i = 0; i < rows; ++i)
        store.append(rowOf(i));
    EXPECT_EQ(store.size(), rows);
    EXPECT_LE(store.rowsInMemory(), held);

    // Jumping about: first, last, middle, first again.
    for (int i : {0, rows - 1, 300, 5, RowStore::kPageRows * 3 + 1, rows - 18, 0}) {
        expectRow(store.at(i), i);
        EXPECT_EQ(store.value(i, 1), rowOf(i).at(1)) << i;
        EXPECT_LE(store.rowsInMemory(), held);
    }
    EXPECT_TRUE(store.at(rows).isEmpty());

    // Appending goes on after reading back, and clearing starts afresh.
    store.append(rowOf(rows));
    EXPECT_EQ(store.at(rows).at(1).toString(), u"名称"_s + QString::number(rows));
    EXPECT_EQ(store.at(1).at(0).toInt(), 1);
    store.clear();
    EXPECT_EQ(store.size(), 0);
    store.append(rowOf(9));
    EXPECT_EQ(store.at(0).at(0).toInt(), 9);

    // Blocks of any size, as a reader hands them over, mixed with single rows; a block larger
    // than the held window is held alone.
    store.clear();
    int next = 0;
    for (int size : {100, 700, 3, held + 5, 1}) {
        RowBlock block;
        for (int r = 0; r < size; ++r, ++next) {
            for (const QVariant &v : rowOf(next))
                block.add(v);
            block.endRow();
        }
        EXPECT_EQ(block.value(size - 1, 1), rowOf(next - 1).at(1));
        store.append(std::move(block));
        store.append(rowOf(next++));
    }
    ASSERT_EQ(store.size(), next);
    for (int i : {0, 99, 100, 101, 801, 805, next - 1, 806, 806 + held, 500, 0})
        expectRow(store.at(i), i);
    EXPECT_LE(store.rowsInMemory(), held + 5);
}

// A temporary folder that cannot be written loses no row: they stay in memory.
TEST(RowStore, KeepsEveryRowInMemoryWhenItsFileCannotBeWritten)
{
    const QByteArray previous = qgetenv("TMPDIR");
    // A file where the folder should be: nothing can be made in it, not even by root.
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(u"file"_s);
    QFile(notAFolder).open(QIODevice::WriteOnly);
    qputenv("TMPDIR", notAFolder.toLocal8Bit());
    RowStore store(RowStore::kPageRows);
    const int rows = RowStore::kPageRows * 3;
    for (int i = 0; i < rows; ++i)
        EXPECT_NO_THROW(store.append(QVariantList{i, u"行"_s + QString::number(i)}));
    qputenv("TMPDIR", previous);
    EXPECT_EQ(store.rowsInMemory(), rows);
    for (int i : {0, rows / 2, rows - 1})
        EXPECT_EQ(store.at(i), (QVariantList{i, u"行"_s + QString::number(i)})) << i;
}

} // namespace
