#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include <QDir>
#include <QFile>

#include "core/data/db.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(DataFile, OpensTheShippedFileInWalMode)
{
    test::TestHome home;
    Db db;
    db.open(u"  "_s + home.dataFile() + u" "_s); // the path is trimmed
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.path(), home.dataFile());
    EXPECT_EQ(db.scalar(u"pragma journal_mode"_s).toString(), u"wal"_s);
    EXPECT_EQ(db.scalar(u"pragma synchronous"_s).toInt(), 2); // FULL
}

TEST(DataFile, RefusesWhatIsNotAUsableDataFileAndChangesNothing)
{
    test::TestHome home;
    const QByteArray good = test::ReadAll(home.dataFile());
    ASSERT_GT(good.size(), 8192);

    const QString text = home.file(u"notes.db"_s);
    WriteFile(text, "这不是数据库\n just some text that is long enough to hold a header ....\n");
    const QString truncated = home.file(u"truncated.db"_s);
    WriteFile(truncated, good.left(good.size() / 2));
    const QString empty = home.file(u"empty.db"_s);
    WriteFile(empty, {});
    const QString folder = home.file(u"folder.db"_s);
    ASSERT_TRUE(QDir(home.path()).mkdir(u"folder.db"_s));
    const QString readOnly = home.file(u"readonly.db"_s);
    WriteFile(readOnly, good);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup);

    for (const QString &path :
         {home.file(u"missing.db"_s), text, truncated, empty, folder, readOnly, QString()}) {
        const QByteArray before = test::ReadAll(path);
        Db db;
        EXPECT_THROW(db.open(path), DbError) << path.toStdString();
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(test::ReadAll(path), before);
    }
    EXPECT_FALSE(QFile::exists(home.file(u"missing.db"_s)));
}

// What holds on the data file and on the server alike.
class DataOnBothEngines : public test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, DataOnBothEngines, test::AllEngines(), test::EngineName);

TEST_P(DataOnBothEngines, TransactionsRollBackUnlessCommitted)
{
    const auto count = [&] {
        return db.scalar(u"select count(*) from t_log"_s).toInt();
    };
    const auto log = [&](const QString &what) {
        Query(db, u"insert into t_log(czrq, userid, czzy) values(:a, 1, :b)"_s)
            .bind(u"a"_s, QDateTime(QDate(2024, 5, 1), QTime(8, 0)))
            .bind(u"b"_s, what)
            .exec();
    };

    {
        Transaction tx(db);
        log(u"[a]"_s);
    }
    EXPECT_EQ(count(), 0);

    {
        Transaction outer(db);
        log(u"[b]"_s);
        {
            Transaction inner(db);
            log(u"[c]"_s);
        } // inner rolled back, outer goes on
        {
            Transaction inner(db);
            log(u"[d]"_s);
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(db.transactionDepth(), 0);

    // Date-times are bound as the stored text, so comparisons as text work.
    EXPECT_EQ(db.scalar(u"select czrq from t_log limit 1"_s).toString(), u"2024-05-01 08:00:00"_s);

    // A failing statement surfaces as DbError and the transaction leaves nothing behind.
    try {
        Transaction tx(db);
        log(u"[e]"_s);
        db.exec(u"insert into no_such_table values(1)"_s);
        tx.commit();
        FAIL() << "expected a DbError";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"no_such_table"_s));
    }
    EXPECT_EQ(count(), 2);
}

TEST_P(DataOnBothEngines, QuotesAndSqlInValuesAreJustText)
{
    const QString nasty = u"O'Brien\"; drop table t_log; --%"_s;
    Query(db, u"insert into t_log(czrq, userid, czzy) values('2024-01-01 00:00:00', 1, :b)"_s)
        .bind(u"b"_s, nasty)
        .exec();
    Query q(db, u"select czzy from t_log where czzy=:a"_s);
    q.bind(u"a"_s, nasty);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(u"czzy"_s), nasty);
}

// The statements a connection keeps run straight on SQLite; what they bind and read must be what
// the driver's queries bind and read.
TEST(DataFile, KeptStatementsBindAndReadAsTheDriverDoes)
{
    test::TestHome home;
    Db db;
    db.open(home.dataFile());
    db.exec(u"create table kept (id integer primary key, t text, r real, i integer, b blob)"_s);

    const QString insert = u"insert into kept (t, r, i, b) values (:t, :r, :i, :b)"_s;
    const QList<QVariantList> rows = {
        {u"会员 O'Neil"_s, 12.5, qlonglong(1) << 40, QByteArray("\0\1x", 3)},
        {QString(), QVariant(), QVariant(), QByteArray()}, // null text and bytes bind NULL
        {u""_s, 0.1 + 0.2, true, QByteArray("")},
        {QDate(2026, 2, 28), QDateTime(QDate(2026, 2, 28), QTime(9, 5)), -7, u"文本"_s},
    };
    for (const QVariantList &row : rows) {
        for (bool kept : {false, true}) {
            std::optional<Query> own;
            Query &q = kept ? db.prepared(insert) : own.emplace(db, insert);
            q.bind(u"t"_s, row[0]).bind(u":r"_s, row[1]).bind(u"i"_s, row[2]).bind(u"b"_s, row[3]);
            q.exec();
            EXPECT_EQ(q.rowsAffected(), 1);
            EXPECT_EQ(q.lastInsertId(), db.scalar(u"select max(id) from kept"_s).toLongLong());
        }
    }

    const QString select =
        u"select id, t, r, i, b, t is null as tnull, b is null as bnull, typeof(b) as \"kind\" "
        "from kept where id > :from order by id"_s;
    Query own(db, select);
    own.bind(u"from"_s, 0).exec();
    Query &kept = db.prepared(select);
    kept.bind(u"from"_s, 0).exec();
    const QStringList columns = {
        u"id"_s, u"t"_s, u"r"_s, u"i"_s, u"b"_s, u"tnull"_s, u"bnull"_s, u"KIND"_s};
    int count = 0;
    while (own.next()) {
        ASSERT_TRUE(kept.next());
        // Rows read in different orders and leave columns out, as readers with conditions do, and
        // name a column by a text made at run time: every read finds its own column, whatever
        // was read at that place on the row before.
        QStringList order = columns;
        if (count % 2 == 1)
            std::reverse(order.begin(), order.end());
        if (count % 3 == 0)
            order.removeAt(count % order.size());
        order.insert(count % order.size(), QString::fromLatin1("I").toLower());
        for (const QString &column : order) {
            const std::string where = column.toStdString() + " of row " + std::to_string(count);
            EXPECT_EQ(kept.value(column), own.value(column)) << where;
            EXPECT_EQ(kept.isNull(column), own.isNull(column)) << where;
            EXPECT_EQ(kept.text(column), own.text(column)) << where;
            EXPECT_EQ(kept.text(column).isNull(), own.text(column).isNull()) << where;
            EXPECT_EQ(kept.integer(column), own.integer(column)) << where;
            EXPECT_EQ(kept.real(column), own.real(column)) << where;
        }
        EXPECT_EQ(kept.date(u"t"_s), own.date(u"t"_s));
        ++count;
    }
    EXPECT_FALSE(kept.next());
    EXPECT_FALSE(kept.next()); // past the end stays there
    EXPECT_EQ(count, 2 * rows.size());

    // A reader reads the same by position; a column it lacks is at -1.
    const std::unique_ptr<Query> reader = Query::Reader(db, select);
    reader->bind(u"from"_s, 0).exec();
    own.exec();
    while (own.next()) {
        ASSERT_TRUE(reader->next());
        for (const QString &column : {u"id"_s, u"t"_s, u"r"_s, u"i"_s, u"b"_s, u"KIND"_s})
            EXPECT_EQ(reader->valueAt(reader->indexOf(column)), own.value(column))
                << column.toStdString();
    }
    EXPECT_FALSE(reader->next());
    EXPECT_EQ(reader->indexOf(u"nosuch"_s), -1);
    // A row that cannot be read stops the reader with the reason, not as if the rows had ended.
    const std::unique_ptr<Query> failing = Query::Reader(
        db, u"select abs(v) as a from (select 1 as v union all select -9223372036854775807 - 1)"_s);
    failing->exec();
    EXPECT_TRUE(failing->next());
    EXPECT_THROW(failing->next(), DbError);

    // Run again: the bound value stays, a new one replaces it, and the run starts afresh.
    EXPECT_TRUE(kept.exec().next());
    EXPECT_EQ(kept.integer(u"id"_s), 1);
    Query &again = db.prepared(select);
    // A parameter named by a text made at run time finds the place the literal found.
    EXPECT_TRUE(again.bind(QString::fromLatin1("fr") + u"om"_s, 7).first());
    EXPECT_EQ(again.integer(u"id"_s), 8);
    EXPECT_FALSE(again.next());

    // A failure names SQLite's reason and the statement, and leaves the statement usable.
    Query &dup = db.prepared(u"insert into kept (id, t) values (:id, 'x')"_s);
    try {
        dup.bind(u"id"_s, 1).exec();
        ADD_FAILURE() << "a duplicate key was accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"UNIQUE"_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"insert into kept"_s));
    }
    dup.bind(u"id"_s, 100).exec();
    EXPECT_EQ(dup.rowsAffected(), 1);
    EXPECT_THROW(db.prepared(u"select nosuch from kept"_s), DbError);
    EXPECT_THROW(kept.text(u"nosuch"_s), DbError);
}

TEST(SqlScript, SplitsOnStatementEnds)
{
    const QString script = u"-- a comment; with a semicolon\n"
                           "create table a(x text default 'a;b');\n"
                           "/* block; comment */ insert into a values(\"q;\");\n"
                           "create trigger t after insert on a begin\n"
                           "  update a set x = 'y';\n"
                           "  delete from a where x = 'z';\n"
                           "end;\n"
                           "select 1"_s;
    const QStringList parts = SplitSqlScript(script);
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], u"create table a(x text default 'a;b')"_s);
    EXPECT_EQ(parts[1], u"insert into a values(\"q;\")"_s);
    EXPECT_TRUE(parts[2].startsWith(u"create trigger"_s));
    EXPECT_TRUE(parts[2].endsWith(u"end"_s));
    EXPECT_EQ(parts[3], u"select 1"_s);
}

} // namespace
