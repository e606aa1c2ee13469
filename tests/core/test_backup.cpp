/*
 * Tests the backup, restore and compaction functions against a real data file in a scratch home
 * made by test::TestHome. Each test opens a Db on that file, fills t_probe through
 * test::AddProbeRows, calls the function under test, and then checks the result through a fresh
 * connection. The checks cover row counts, integrity_check, file permissions and the leftover
 * files in the folder. CountRows and Leftovers are the shared helpers for reading results back.
 */
#include <atomic>
#include <exception>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/admin/backup.h"
#include "core/data/db.h"
#include "core/data/safefile.h"
#include "core/usererror.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Counts through a connection of its own, so the result reflects what is in the file at path, not
// what the writing connection holds.
qint64 CountRows(const QString &path)
{
    Db db;
    db.open(path);
    return db.scalar(u"select count(*) from t_probe"_s).toLongLong();
}

// Files in `folder` other than the data file, its log and the names given.
QStringList Leftovers(const QString &folder, const QStringList &expected)
{
    QStringList out;
    // Hidden is included so that temporary files whose names start with a dot are also reported as
    // leftovers.
    const auto entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : entries) {
        // Any name starting with data.db is skipped, which covers data.db itself, data.db-wal and
        // data.db-shm.
        if (!name.startsWith(u"data.db"_s) && !expected.contains(name))
            out << name;
    }
    return out;
}

TEST(BackupNames, TimeStampReasonAndSuffix)
{
    // Traced: 2024-05-01 18:30:05 becomes "2024-05-01 18-30-05", with dashes in the time instead
    // of colons, and the reason's suffix goes between the stamp and ".db".
    const QDateTime at(QDate(2024, 5, 1), QTime(18, 30, 5));
    EXPECT_EQ(BackupFilePath(u"/b"_s, at, BackupReason::Plain), u"/b/2024-05-01 18-30-05.db"_s);
    EXPECT_EQ(BackupFilePath(u"/b"_s, at, BackupReason::BeforeRestore),
              u"/b/2024-05-01 18-30-05恢复前的备份.db"_s);
    EXPECT_EQ(BackupFilePath(u"/b"_s, at, BackupReason::BeforeCompaction),
              u"/b/2024-05-01 18-30-05优化前的备份.db"_s);
    // ".db" is added only when missing, and the check ignores case, so "x.DB" is kept as it is.
    EXPECT_EQ(WithDataFileSuffix(u"/b/x"_s), u"/b/x.db"_s);
    EXPECT_EQ(WithDataFileSuffix(u"/b/x.DB"_s), u"/b/x.DB"_s);
}

TEST(Backup, CopiesTheLiveFileWithRowsStillInTheLog)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    // Turning off automatic checkpoints keeps the new rows in the -wal file; the next assertion
    // proves it, so the backup must read through the log rather than copy the main file's bytes.
    db.exec(u"pragma wal_autocheckpoint = 0"_s);
    test::AddProbeRows(db, 500);
    ASSERT_GT(QFileInfo(home.dataFile() + u"-wal"_s).size(), 0); // not yet in the main file

    const QString dest = home.file(u"backup.db"_s);
    BackupDataFile(db, dest);
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(CountRows(dest), 500);
    const QFile::Permissions perms = QFileInfo(dest).permissions();
    EXPECT_TRUE(perms & QFile::ReadOwner);
    // No group or other bit may be set, whatever the process umask would give a new file.
    EXPECT_FALSE(perms
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
                    | QFile::WriteOther)); // the owner's only

    // A second backup under the same name replaces the first.
    test::AddProbeRows(db, 100);
    // Backing up to an existing name again must give the 600 rows now present, and it must leave
    // no temporary file behind.
    BackupDataFile(db, dest);
    EXPECT_EQ(CountRows(dest), 600);
    EXPECT_EQ(Leftovers(home.path(), {u"backup.db"_s}), QStringList());
}

// The copy made a page at a time while the till keeps committing: the till is never refused
// (it writes into the log beside the copy's read), the copy is one moment of the file, whole,
// and an ordinary file (not in WAL mode) as a restore expects.
TEST(Backup, InStepsWhileTheTillCommits)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    db.exec(u"pragma wal_autocheckpoint = 0"_s);
    test::AddProbeRows(db, 2000, 200);
    const qint64 before = 2000;

    const QString dest = home.file(u"steps.db"_s);
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    // The copy runs on its own thread from the file path while the test's connection keeps
    // committing; an exception cannot leave the thread, so it is stored in failure and checked
    // after join.
    std::thread copier([&] {
        try {
            BackupDataFileInSteps(home.dataFile(), dest, 1, 1);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    int commits = 0;
    // One row is committed roughly every 500 microseconds until the copy finishes; commits counts
    // them and so bounds how many rows the copy can hold.
    while (!done) {
        test::AddProbeRows(db, 1);
        ++commits;
        usleep(500);
    }
    copier.join();
    ASSERT_FALSE(failure);
    ASSERT_GT(commits, 2); // the till did commit while the copy ran

    {
        QFile file(dest);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Byte 18 of an SQLite header is the file format write version: 1 means rollback journal,
        // 2 means WAL.
        EXPECT_EQ(int(file.read(20).at(18)), 1); // rollback journal, not WAL
    }
    const qint64 copied = CountRows(dest);
    // The copy holds at least the 2000 rows present before it started and at most those plus one
    // per commit made during it.
    EXPECT_GE(copied, before);
    EXPECT_LE(copied, before + commits);
    Db copy;
    copy.openReadOnly(dest);
    EXPECT_EQ(copy.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    // The rows of one moment: the first ones up to some commit, none missing between.
    EXPECT_EQ(copy.scalar(u"select max(id) from t_probe"_s).toLongLong(), copied);
    copy.close();
    EXPECT_EQ(Leftovers(home.path(), {u"steps.db"_s}), QStringList());
}

TEST(Backup, OntoTheDataFileItselfIsRefusedAndTheFileKeepsWorking)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    db.exec(u"pragma wal_autocheckpoint = 0"_s);
    test::AddProbeRows(db, 50);
    const QString data = home.dataFile();
    const QString link = home.file(u"link.db"_s);
    const QString hard = home.file(u"hard.db"_s);
    // A symbolic link and a hard link reach the data file under other names, so the refusal cannot
    // rest on comparing path text alone.
    ASSERT_TRUE(QFile::link(data, link));
    ASSERT_EQ(::link(QFile::encodeName(data).constData(), QFile::encodeName(hard).constData()), 0);
    // Besides the links, the targets are the file itself, its -wal and -shm companions, a path
    // spelled with "/./", and the home folder.
    const QStringList targets{data,
                              data + u"-wal"_s,
                              data + u"-shm"_s,
                              home.path() + u"/./data.db"_s,
                              link,
                              hard,
                              home.path()};
    // Each target is refused by all three entry points: the backup from a connection, the backup
    // from a path, and the bare destination check.
    for (const QString &dest : targets) {
        EXPECT_THROW(BackupDataFile(db, dest), UserError) << dest.toStdString();
        EXPECT_THROW(BackupDataFile(data, dest), UserError) << dest.toStdString();
        EXPECT_THROW(CheckBackupDestination(data, dest), UserError) << dest.toStdString();
    }
    // The connection goes on writing into a file that is still whole.
    test::AddProbeRows(db, 50);
    db.close();
    db.open(data);
    EXPECT_EQ(db.scalar(u"select count(*) from t_probe"_s).toLongLong(), 100);
    EXPECT_EQ(db.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    // Another name in the same folder passes, so the refusals above are not a blanket ban on the
    // folder.
    EXPECT_NO_THROW(CheckBackupDestination(data, home.file(u"other.db"_s)));
}

TEST(Backup, FolderUnderAMissingParentCannotBeMadeAndTheBackupFails)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    const QString orphan = home.file(u"missing/软件备份"_s);
    // A folder whose parent is missing is neither made nor partly made, and a backup into it fails
    // with FileError rather than UserError.
    EXPECT_FALSE(EnsureBackupFolder(orphan));
    EXPECT_FALSE(QFileInfo::exists(orphan));
    EXPECT_THROW(BackupDataFile(db, orphan + u"/x.db"_s), FileError);

    const QString folder = home.file(u"软件备份"_s);
    EXPECT_TRUE(EnsureBackupFolder(folder));
    EXPECT_TRUE(EnsureBackupFolder(folder)); // already there
    BackupDataFile(db, folder + u"/x.db"_s);
    EXPECT_TRUE(QFileInfo(folder + u"/x.db"_s).isFile());
}

TEST(Restore, RoundTripReplacesTheDataFile)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    test::AddProbeRows(db, 300);
    const QString saved = home.file(u"saved.db"_s);
    BackupDataFile(db, saved);
    test::AddProbeRows(db, 200); // made after the backup: gone after the restore

    // The restore leaves the connection closed, removes the -wal file and leaves no temporary
    // copy; the 200 rows added after the backup are gone.
    RestoreDataFile(db, saved, home.dataFile());
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFileInfo::exists(home.dataFile() + u"-wal"_s));
    EXPECT_EQ(Leftovers(home.path(), {u"saved.db"_s}), QStringList());
    EXPECT_EQ(CountRows(home.dataFile()), 300);

    // The exit window can still back up the file the closed connection had open.
    BackupDataFile(db, home.file(u"after.db"_s));
    EXPECT_EQ(CountRows(home.file(u"after.db"_s)), 300);
}

TEST(Restore, RefusesWhatIsNotOurDataFileAndReplacesNothing)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    test::AddProbeRows(db, 50);

    const QString good = home.file(u"good.db"_s);
    BackupDataFile(db, good);
    const QByteArray goodBytes = test::ReadAll(good);
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // An empty file is created first, and openNew then gives it a single foreign table, t_other,
    // so it is a valid database that is not ours.
    const QString foreign = home.file(u"foreign.db"_s); // a database, but not ours
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        Db other;
        other.openNew(foreign);
        other.exec(u"create table t_other (a integer)"_s);
    }
    // Files of ours that a login could not use: a version stamp that is not a number, a table
    // missing. The message names what is wrong.
    const QString badStamp = home.file(u"stamp.db"_s);
    const QString noMembers = home.file(u"nomember.db"_s);
    BackupDataFile(db, badStamp);
    BackupDataFile(db, noMembers);
    {
        Db other;
        other.open(badStamp);
        other.exec(u"update t_jbsz set BBH = 'x2'"_s);
        other.open(noMembers);
        other.exec(u"drop table t_member"_s);
    }
    // ADD_FAILURE is reached only if no exception is thrown; the catch checks that the message
    // names the fault.
    try {
        ValidateDataFile(badStamp);
        ADD_FAILURE() << "a version stamp that is not a number";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(u"版本号“x2”"_s)) << e.what();
    }
    try {
        ValidateDataFile(noMembers);
        ADD_FAILURE() << "a file without t_member";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(u"缺少数据表 t_member"_s)) << e.what();
    }

    // The cases are a text file, the first half of a good backup, and an empty file.
    const Case cases[] = {
        {"text.db", QByteArray("这不是数据文件\nplain text, long enough to look like a header\n")},
        {"truncated.db", goodBytes.left(goodBytes.size() / 2)},
        {"empty.db", QByteArray()},
    };
    // missing.db is never created, so this source is a path that does not exist.
    QStringList sources{foreign, home.file(u"missing.db"_s), badStamp, noMembers};
    for (const Case &c : cases) {
        const QString path = home.file(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        sources << path;
    }

    // Every refused source must leave the connection open and its row count unchanged.
    const qint64 before = db.scalar(u"select count(*) from t_probe"_s).toLongLong();
    for (const QString &source : std::as_const(sources)) {
        EXPECT_THROW(ValidateDataFile(source), UserError) << source.toStdString();
        EXPECT_THROW(RestoreDataFile(db, source, home.dataFile()), UserError)
            << source.toStdString();
        EXPECT_TRUE(db.isOpen());
        EXPECT_EQ(db.scalar(u"select count(*) from t_probe"_s).toLongLong(), before);
    }
    EXPECT_NO_THROW(ValidateDataFile(good));
    // Only the files this test wrote are left in the folder; a refused restore keeps no copy.
    EXPECT_EQ(Leftovers(home.path(),
                        {u"good.db"_s,
                         u"foreign.db"_s,
                         u"text.db"_s,
                         u"truncated.db"_s,
                         u"empty.db"_s,
                         u"stamp.db"_s,
                         u"nomember.db"_s}),
              QStringList());
}

TEST(Restore, LeavesAFileThatAnotherConnectionUsesAlone)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    test::AddProbeRows(db, 10);
    const QString saved = home.file(u"saved.db"_s);
    BackupDataFile(db, saved);
    test::AddProbeRows(db, 5);

    Db other;
    other.open(home.dataFile());
    // The open connection in other makes the restore refuse; 15 rows means the old data, 10 from
    // before the backup plus 5 after, is still in place for both connections.
    EXPECT_THROW(RestoreDataFile(db, saved, home.dataFile()), UserError);
    ASSERT_TRUE(db.isOpen()); // back on the old file
    EXPECT_EQ(db.scalar(u"select count(*) from t_probe"_s).toLongLong(), 15);
    EXPECT_EQ(other.scalar(u"select count(*) from t_probe"_s).toLongLong(), 15);
    EXPECT_EQ(Leftovers(home.path(), {u"saved.db"_s}), QStringList());
}

TEST(Compact, KeepsEveryRowAndShrinksAfterABigDelete)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    test::AddProbeRows(db, 2000, 2000);
    db.exec(u"delete from t_probe where id > 100"_s);
    // The truncating checkpoint moves the log into the main file and empties the log, so before
    // measures the main file with all its freed pages.
    db.exec(u"pragma wal_checkpoint(truncate)"_s);
    const qint64 before = QFileInfo(home.dataFile()).size();

    CompactDataFile(db);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.path(), home.dataFile());
    EXPECT_EQ(db.scalar(u"select count(*) from t_probe"_s).toLongLong(), 100);
    EXPECT_EQ(db.scalar(u"pragma journal_mode"_s).toString(), u"wal"_s);
    // The file must shrink to below a quarter of its size, which is only possible if the freed
    // pages are actually given back.
    EXPECT_LT(QFileInfo(home.dataFile()).size(), before / 4);
    EXPECT_EQ(Leftovers(home.path(), {}), QStringList());
}

TEST(Compact, FailsWhileAnotherConnectionUsesTheFile)
{
    // The test runs twice: once with the other connection holding a write lock through begin
    // immediate, and once with it merely open.
    for (const bool writing : {true, false}) {
        test::TestHome home;
        Db db;
        home.openData(db);
        test::AddProbeRows(db, 200, 500);
        db.exec(u"delete from t_probe where id > 10"_s);
        db.exec(u"pragma wal_checkpoint(truncate)"_s);
        const QByteArray before = test::ReadAll(home.dataFile());

        Db other;
        other.open(home.dataFile());
        if (writing)
            other.exec(u"begin immediate"_s);
        EXPECT_THROW(CompactDataFile(db), UserError) << writing;
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(db.scalar(u"select count(*) from t_probe"_s).toLongLong(), 10);
        if (writing)
            other.exec(u"rollback"_s);
        // The refused compaction must leave the file byte for byte as it was before.
        EXPECT_EQ(test::ReadAll(home.dataFile()), before);
        EXPECT_EQ(Leftovers(home.path(), {}), QStringList());
        // Alone again, it works.
        other.close();
        CompactDataFile(db);
        EXPECT_LT(QFileInfo(home.dataFile()).size(), before.size());
    }
}

} // namespace
