/*
 * Tests how the data file and its side files survive failure. The cases are atomic writes on a
 * full disk, the sweep of stale temporaries, compaction alongside another writer, and backups,
 * compactions, restores, migrations and server backups killed at random moments. Most interruption
 * tests start MORVIQUE_DATATOOL as a child process with a subcommand, wait a random time and kill
 * it. They then run the sweep a new start would run and check integrity_check, row counts and the
 * files left behind with StrayFiles. Further tests cover automatic backup rotation and checks,
 * restoring over a damaged file, read-only opening, search-text limits and settings-file
 * encodings. Tests that need a server skip when none is configured.
 */
#include <csignal>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/admin/serverbackup.h"
#include "core/data/config.h"
#include "core/data/db.h"
#include "core/data/ini.h"
#include "core/data/safefile.h"
#include "core/data/schema.h"
#include "core/data/sqltext.h"
#include "core/usererror.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Hidden or temporary files in `folder` that nobody asked for.
QStringList StrayFiles(const QString &folder)
{
    // A name counts as stray if it starts with a dot, contains ".tmp", or ends in "-journal".
    QStringList out;
    // QDir::Hidden is needed, or dot files would not be listed at all.
    const auto entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : entries) {
        if (name.startsWith(u'.') || name.contains(u".tmp"_s) || name.endsWith(u"-journal"_s))
            out << name;
    }
    return out;
}

// A small full disk: a 1 MB tmpfs when this test may mount one (root in CI), otherwise a
// file-size limit of 1 MB for this process. Writing past it fails with ENOSPC or EFBIG.
class FullDisk
{
public:
    explicit FullDisk(const QString &folder)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        // Mounting needs root and may still fail; either way the code falls back to the file-size
        // limit.
        if (::geteuid() == 0
            && ::mount(
                   "tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m,mode=0700")
                   == 0) {
            m_mounted = true;
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit limit = m_old;
        // 1 << 20 bytes is 1 MiB.
        limit.rlim_cur = 1 << 20;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the
        // process; the old handler is kept so the destructor can restore it.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    // Undoes whichever of the two set-ups the constructor made.
    ~FullDisk()
    {
        if (m_mounted) {
            ::umount(QFile::encodeName(m_folder).constData());
        } else {
            ::setrlimit(RLIMIT_FSIZE, &m_old);
            std::signal(SIGXFSZ, m_oldHandler);
        }
    }
    // Not copyable, so only one object unmounts or restores the limit.
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
    bool mounted() const
    {
        return m_mounted;
    }

private:
    QString m_folder;
    bool m_mounted = false;
    struct rlimit m_old = {};
    void (*m_oldHandler)(int) = SIG_DFL;
};

TEST(AtomicFile, AFullDiskReportsFailureAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"disk"_s);
    FullDisk disk(folder);
    const QString path = folder + u"/config.ini"_s;
    // The first write fits, so there is an old file to keep.
    WriteFileAtomically(path, QByteArray("[DATA]\nDATAONE=/old/data.db\n"));
    const QByteArray old = test::ReadAll(path);

    // Larger than the whole disk: the write or the flush fails, never the rename of a short file.
    const QByteArray big(3 << 20, 'x');
    EXPECT_THROW(WriteFileAtomically(path, big), FileError)
        << (disk.mounted() ? "tmpfs" : "rlimit");
    EXPECT_EQ(test::ReadAll(path), old);
    // The same path again, through AtomicFile directly: commit() returns false, diskFull() says
    // why, and the old content stays in place.
    AtomicFile file(path);
    ASSERT_TRUE(file.open());
    file.device().write(big);
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(file.diskFull()) << file.errorString().toStdString();
    EXPECT_EQ(test::ReadAll(path), old);

    // The settings file says so too, and keeps what it had.
    Ini ini(path);
    EXPECT_FALSE(ini.writeString(u"DATA"_s, u"BIG"_s, QString(3 << 20, u'y')));
    EXPECT_EQ(ini.readString(u"DATA"_s, u"DATAONE"_s), u"/old/data.db"_s);
    // Even after failed writes, no temporary or journal file may remain.
    EXPECT_EQ(StrayFiles(folder), QStringList());

    // A write that fits still works.
    EXPECT_TRUE(ini.writeString(u"DATA"_s, u"DATAONE"_s, u"/new/data.db"_s));
    EXPECT_EQ(ini.readString(u"DATA"_s, u"DATAONE"_s), u"/new/data.db"_s);
}

TEST(Temporaries, StaleOnesAreRemovedAndLiveOnesKept)
{
    QTemporaryDir dir;
    const auto touch = [&](const QString &name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    touch(u".morvique-backup-Ab12Cd.tmp"_s);
    touch(u".morvique-backup-Ab12Cd.tmp-journal"_s);
    // The four hidden, morvique-prefixed .tmp files and their journals are stale; the count of 4
    // is these four.
    touch(u".morvique-Zz99Yy.tmp"_s);                 // named by an older version
    touch(u".morvique-compact-Qq11Ww.tmp-journal"_s); // its file is gone already
    touch(u".other.tmp"_s);
    touch(u"morvique-backup-Ab12Cd.tmp"_s); // not hidden: not ours
    // A temporary created by this process and still open must survive the sweep.
    TempFile live(dir.path(), u"restore"_s);

    EXPECT_EQ(RemoveStaleTemporaries(dir.path()), 4);
    // Sorted by name, so the expected list has a fixed order.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(
        left,
        QStringList(
            {QFileInfo(live.path()).fileName(), u".other.tmp"_s, u"morvique-backup-Ab12Cd.tmp"_s}));
    // discard() removes the live temporary's file.
    live.discard();
    EXPECT_FALSE(QFileInfo::exists(live.path()));
}

// A second program that commits rows, one connection per row, while this one compacts the file:
// every row it was told was committed is in the file afterwards.
TEST(Compact, NoRowCommittedByAnotherProcessIsLost)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    test::AddProbeRows(db, 3000, 1000); // a few MB: the copy takes a while
    // Deleting the even ids frees half the rows spread across the file.
    db.exec(u"delete from t_probe where id % 2 = 0"_s);

    const QString log = home.file(u"committed.txt"_s);
    QProcess writer;
    // The writer is given the data file, a log file and a count of 150; it logs each id it was
    // told was committed.
    writer.start(QStringLiteral(MORVIQUE_DATATOOL), {u"writer"_s, home.dataFile(), log, u"150"_s});
    ASSERT_TRUE(writer.waitForStarted());
    int compacted = 0;
    int refused = 0;
    // Capped at 60 attempts, so the loop ends even if the writer keeps running.
    while (writer.state() != QProcess::NotRunning && compacted + refused < 60) {
        try {
            CompactDataFile(db);
            ++compacted;
        } catch (const UserError &) {
            ++refused; // the other program had the file open at that moment
        }
        // Whether a compaction succeeded or was refused, this process's connection must stay open.
        ASSERT_TRUE(db.isOpen());
        writer.waitForFinished(20);
    }
    // Allows up to two minutes more for the writer to finish.
    ASSERT_TRUE(writer.state() == QProcess::NotRunning || writer.waitForFinished(120000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAll().toStdString();
    EXPECT_GT(compacted, 0);

    // The log ends with a newline, so the last split part is empty and is skipped.
    const QList<QByteArray> ids = test::ReadAll(log).split('\n');
    int checked = 0;
    for (const QByteArray &id : ids) {
        if (id.isEmpty())
            continue;
        Query q(db, u"select count(*) as n from t_probe where id = :id and note = 'writer'"_s);
        q.bind(u"id"_s, id.toLongLong());
        ASSERT_TRUE(q.first());
        // Exactly one row per logged id: a lost row gives 0.
        EXPECT_EQ(q.integer(u"n"_s), 1) << "row " << id.toStdString() << " lost";
        ++checked;
    }
    EXPECT_EQ(checked, 150);
    EXPECT_EQ(db.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    EXPECT_EQ(StrayFiles(home.path()), QStringList());
}

// Backups and compactions killed at a random moment leave the data file whole, every row in it,
// and after the start-up sweep no temporary file behind.
TEST(KilledOperations, LeaveTheFileWholeAndNothingBehind)
{
    test::TestHome home;
    const QString folder = home.file(u"备份"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    qint64 rows = 0;
    {
        Db db;
        home.openData(db);
        // The connection closes at the end of this block, so each child process works on the file
        // alone.
        test::AddProbeRows(db, 4000, 1000);
        rows = db.scalar(u"select count(*) from t_probe"_s).toLongLong();
    }
    const QString data = home.dataFile();
    const QList<QStringList> operations = {
        {u"backup"_s, data, folder + u"/manual.db"_s},
        {u"compact"_s, data, folder},
        {u"autobackup"_s, data, folder},
        {u"restore"_s, data, folder + u"/manual.db"_s, folder},
    };
    // Restore rounds read this copy, so it must exist before the first round.
    BackupDataFile(data, folder + u"/manual.db"_s);
    for (const QStringList &op : operations) {
        for (int round = 0; round < 4; ++round) {
            QProcess tool;
            tool.start(QStringLiteral(MORVIQUE_DATATOOL), op);
            ASSERT_TRUE(tool.waitForStarted());
            // The wait is 50 to 599 ms, so some rounds finish and others are killed part way
            // through.
            tool.waitForFinished(QRandomGenerator::global()->bounded(50, 600));
            if (tool.state() != QProcess::NotRunning) {
                tool.kill();
                tool.waitForFinished();
            }
            // What the next start does: the sweep, then the login opens the file (SQLite rolls
            // back what an interrupted write left in its journal).
            RemoveStaleBackupTemporaries(data, folder);
            {
                Db db;
                db.open(data);
                EXPECT_EQ(db.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
                EXPECT_EQ(db.scalar(u"select count(*) from t_probe"_s).toLongLong(), rows)
                    << op[0].toStdString();
            }
            EXPECT_EQ(StrayFiles(home.path()), QStringList()) << op[0].toStdString();
            EXPECT_EQ(StrayFiles(folder), QStringList()) << op[0].toStdString();
        }
    }
}

// A till started again and again while another program compacts the data file: each start
// waits for the swap to finish instead of failing on what it saw of it (a file read while it was
// replaced looks malformed, or shorter than its pages).
TEST(Compact, AStartDuringACompactionWaitsInsteadOfFailing)
{
    test::TestHome home;
    {
        Db db;
        home.openData(db);
        test::AddProbeRows(db, 3000, 1000);
    }
    const QString data = home.dataFile();
    const QString folder = home.file(u"备份"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    int starts = 0;
    int compacted = 0;
    QStringList failures;
    for (int round = 0; round < 8; ++round) {
        QProcess tool;
        tool.start(QStringLiteral(MORVIQUE_DATATOOL), {u"compact"_s, data, folder});
        ASSERT_TRUE(tool.waitForStarted());
        // Every 5 to 39 ms while compaction runs, a new connection opens as a till would and
        // counts the rows.
        while (!tool.waitForFinished(QRandomGenerator::global()->bounded(5, 40))) {
            try {
                Db till;
                till.open(data);
                EXPECT_EQ(till.scalar(u"select count(*) from t_probe"_s).toInt(), 3000);
                ++starts;
            } catch (const DbError &e) {
                failures << e.message();
            }
        }
        if (tool.exitCode() == 0)
            ++compacted;
        // Clears the copies each compaction leaves in the folder, so every round starts from an
        // empty folder.
        for (const QString &copy : QDir(folder).entryList(QDir::Files))
            QFile::remove(QDir(folder).filePath(copy));
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_GT(compacted, 0);
    EXPECT_GT(starts, 0);
    Db db;
    db.open(data);
    EXPECT_EQ(db.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
}

// "迁移到本机文件" killed at random moments: the file's name holds nothing or the whole copy, the
// run after a kill is not refused, and after the sweep no temporary file is left.
TEST(KilledOperations, MigrationToAFileLeavesNoFileOrAWholeOne)
{
    if (test::TestServerAddress().isEmpty())
        GTEST_SKIP() << test::kNoServer;
    const QString name = test::NewServerDatabase();
    const QString address = test::TestServerDatabase(name);
    qint64 members = 0;
    {
        Db server;
        server.open(address);
        // 20000 member rows make the migration take long enough to be killed part way through.
        server.exec(u"insert into t_member(memberid, card, member) "
                    "select g, 'C' || g, '会员' from generate_series(1, 20000) g"_s);
        members = server.scalar(u"select count(*) from t_member"_s).toLongLong();
    }
    test::TestHome home;
    const QString folder = home.file(u"迁移"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + u"/shop.db"_s;
    // Returns false when the run had to be killed; a run that finishes must exit with 0.
    const auto run = [&](int killAfterMs) {
        QProcess tool;
        tool.start(QStringLiteral(MORVIQUE_DATATOOL), {u"to-file"_s, address, file});
        EXPECT_TRUE(tool.waitForStarted());
        if (!tool.waitForFinished(killAfterMs)) {
            tool.kill();
            tool.waitForFinished();
            return false;
        }
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
        return true;
    };
    // Whatever the name holds is a whole copy.
    const auto checkAndRemove = [&] {
        RemoveStaleTemporaries(folder);
        EXPECT_EQ(StrayFiles(folder), QStringList());
        if (!QFileInfo::exists(file))
            return false;
        {
            Db db;
            db.open(file);
            EXPECT_EQ(db.scalar(u"select count(*) from t_member"_s).toLongLong(), members);
            EXPECT_FALSE(NeedsUpgrade(db));
        }
        EXPECT_EQ(QFileInfo(file).permissions().toInt() & 0x0077, 0); // nothing for group or others
        EXPECT_TRUE(QFile::remove(file));
        return true;
    };

    QElapsedTimer clock;
    clock.start();
    // A first, uninterrupted run of up to five minutes; its duration sets the range of the kill
    // times.
    ASSERT_TRUE(run(300000));
    const int duration = int(clock.elapsed());
    ASSERT_TRUE(checkAndRemove());
    int killed = 0;
    for (int round = 0; round < 8; ++round) {
        // max(duration, 2) keeps the bound positive, as bounded() requires.
        if (!run(QRandomGenerator::global()->bounded(std::max(duration, 2))))
            ++killed;
        checkAndRemove();
    }
    // At least one run must have been interrupted, or the test proves nothing.
    EXPECT_GT(killed, 0);
    test::DropServerDatabase(name);
}

// A server backup killed at random moments: nobody but the owner can read the dump at any moment
// it is written, its name holds a whole dump or nothing, and the sweep leaves nothing else.
TEST(KilledOperations, ServerBackupIsOwnerOnlyAndLeavesNothingBehind)
{
    if (test::TestServerAddress().isEmpty())
        GTEST_SKIP() << test::kNoServer;
    test::TestHome home;
    const QString address = home.dataSource(Engine::Server);
    {
        Db server;
        server.open(address);
        server.exec(u"insert into t_member(memberid, card, member) "
                    "select g, 'C' || g, '会员' from generate_series(1, 20000) g"_s);
    }
    const QString folder = home.file(u"备份"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString dump = folder + u"/shop.dump"_s;
    QStringList readable;
    // Records every file, hidden ones included, that has a group or other permission bit.
    const auto look = [&] {
        for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            if ((f.permissions().toInt() & 0x0077) != 0)
                readable << f.fileName();
        }
    };
    int killed = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess tool;
        tool.start(QStringLiteral(MORVIQUE_DATATOOL), {u"server-backup"_s, address, dump});
        ASSERT_TRUE(tool.waitForStarted());
        const qint64 killAt = QRandomGenerator::global()->bounded(20, 600);
        QElapsedTimer clock;
        clock.start();
        // Polls every 2 ms until the tool ends or the random 20 to 599 ms pass, so permissions are
        // sampled while the dump is being written.
        while (!tool.waitForFinished(2) && clock.elapsed() < killAt)
            look();
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished();
            ++killed;
        } else {
            EXPECT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
        }
        look();
        // What the next start does.
        RemoveStaleBackupTemporaries(QString(), folder);
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // After the sweep the folder holds the final dump or nothing.
        EXPECT_TRUE(left.isEmpty() || left == QStringList{u"shop.dump"_s})
            << left.join(u' ').toStdString();
        if (QFileInfo::exists(dump)) {
            // An empty string from the check is what a whole dump must give.
            EXPECT_EQ(CheckServerDump(dump), QString());
            QFile::remove(dump);
        }
    }
    EXPECT_TRUE(readable.isEmpty()) << readable.join(u' ').toStdString();
    EXPECT_GT(killed, 0);
}

TEST(AutomaticBackup, CopiesChecksKeepsTheNewestAndRecords)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    test::AddProbeRows(db, 200);
    const QString folder = home.file(u"备份"_s);
    QDateTime at(QDate(2024, 5, 1), QTime(18, 0));
    // Three runs on consecutive days with two to keep, so the first copy is removed.
    for (int i = 0; i < 3; ++i) {
        const AutoBackupResult r = RunAutomaticBackup(db.path(), folder, at.addDays(i), 2);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    }
    const QList<BackupEntry> list = ListBackups(folder);
    ASSERT_EQ(list.size(), 2); // the oldest went
    // ListBackups puts the newest first.
    EXPECT_EQ(list[0].at, at.addDays(2));
    EXPECT_TRUE(list[0].automatic);
    EXPECT_TRUE(list[0].checkedOk);
    EXPECT_EQ(list[0].check, u"通过"_s);
    EXPECT_GT(list[0].size, 0);
    EXPECT_EQ(LastGoodBackup(folder)->path, list[0].path);

    // The check sees a copy that lost rows, and a damaged one.
    TableCounts counts{{u"t_member"_s, 1000}};
    EXPECT_TRUE(VerifyBackupCopy(list[0].path, counts, counts).contains(u"t_member"_s));
    const QString damaged = home.file(u"damaged.db"_s);
    QFile::copy(list[0].path, damaged);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // 8 KiB in the middle are overwritten, which both checks must then report.
        f.seek(f.size() / 2);
        f.write(QByteArray(8192, '\x55'));
    }
    EXPECT_FALSE(VerifyBackupCopy(damaged, {}, {}).isEmpty());
    EXPECT_FALSE(QuickCheckDataFile(damaged).isEmpty());
    EXPECT_EQ(QuickCheckDataFile(db.path()), QString());

    // A failure is remembered until an operator has seen it, and today counts as done.
    Config config(home.file(u"config.ini"_s));
    const QDate today(2024, 5, 4);
    // No run has been recorded yet, so one is due.
    EXPECT_TRUE(AutomaticBackupDue(config, today));
    // The folder does not exist, so the run fails.
    const AutoBackupResult failed =
        RunAutomaticBackup(db.path(), home.file(u"missing/备份"_s), at, 2);
    EXPECT_FALSE(failed.ok);
    // Even a failed run marks the day as done. Its message is handed out once by
    // TakePendingBackupFailure and then cleared.
    RecordAutomaticBackup(config, today, failed);
    EXPECT_FALSE(AutomaticBackupDue(config, today));
    EXPECT_TRUE(AutomaticBackupDue(config, today.addDays(1)));
    EXPECT_EQ(TakePendingBackupFailure(config), failed.message);
    EXPECT_EQ(TakePendingBackupFailure(config), QString());
    // The settings read back as enabled, keeping 30.
    EXPECT_TRUE(ReadAutoBackupSettings(config).enabled);
    EXPECT_EQ(ReadAutoBackupSettings(config).keep, 30);
}

TEST(Restore, FromADamagedDataFileKeepsItAsItLies)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    test::AddProbeRows(db, 2000, 200);
    const QString folder = home.file(u"备份"_s);
    const QString good = home.file(u"good.db"_s);
    // A good copy is taken before the damage.
    BackupDataFile(db, good);
    // The checkpoint moves the WAL into the main file, so the damage lands in data pages and no
    // log can make up for it.
    db.exec(u"pragma wal_checkpoint(truncate)"_s);
    {
        QFile f(db.path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write(QByteArray(8192, '\x55'));
    }
    EXPECT_FALSE(QuickCheckDataFile(db.path()).isEmpty());
    // Restores the good copy over the damaged file and returns the path of a copy of the damaged
    // file, which must not be empty.
    const QString safety = RestoreWithSafetyCopy(
        db, good, home.dataFile(), folder, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    EXPECT_TRUE(QFileInfo(safety).size() > 0);
    EXPECT_EQ(QuickCheckDataFile(home.dataFile()), QString());
}

TEST(LoginLookup, ReadOnlyOpenChangesNothing)
{
    test::TestHome home;
    const QString foreign = home.file(u"foreign.db"_s);
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        Db other;
        other.openNew(foreign);
        // Delete journal mode, so a read-only open that switched the file to WAL would show up
        // below.
        other.exec(u"pragma journal_mode = delete"_s);
        other.exec(u"create table t_user_info (userid integer, userbh text, name text)"_s);
    }
    // The file's bytes before the read-only open, to compare after closing.
    const QByteArray before = test::ReadAll(foreign);
    Db db;
    db.openReadOnly(foreign);
    EXPECT_TRUE(db.isReadOnly());
    EXPECT_EQ(db.scalar(u"pragma journal_mode"_s).toString(), u"delete"_s);
    // Writes must fail on a read-only connection.
    EXPECT_THROW(db.exec(u"insert into t_user_info values (1, '1', 'x')"_s), DbError);
    db.close();
    EXPECT_EQ(test::ReadAll(foreign), before);
    EXPECT_EQ(StrayFiles(home.path()), QStringList());
    EXPECT_FALSE(QFileInfo::exists(foreign + u"-wal"_s));

    // Our own file in WAL mode: read without leaving logs behind.
    Db data;
    data.openReadOnly(home.dataFile());
    EXPECT_EQ(data.scalar(u"select count(*) from t_user_info"_s).toLongLong(), 1);
    data.close();
    EXPECT_FALSE(QFileInfo::exists(home.dataFile() + u"-wal"_s));
}

TEST(SearchText, NulRemovedAndLengthCapped)
{
    // NUL is dropped and % is escaped with a backslash.
    EXPECT_EQ(LikeEscaped(u"ab\u0000c%"_s), u"abc\\%"_s);
    // Both functions cap their result at kMaxSearchText characters.
    EXPECT_EQ(SearchText(QString(60000, u'x')).size(), kMaxSearchText);
    EXPECT_EQ(LikeEscaped(QString(60000, u'x')).size(), kMaxSearchText);
}

TEST(ConfigFile, Utf16AndCarriageReturnLineEndsAreRead)
{
    QTemporaryDir dir;
    const QString text = u"[DATA]\r\nDATAONE=/数据/data.db\r\n[CONFIG]\r\nDATABFHF=/备份\r\n"_s;
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // UTF-16 little-endian with its byte-order mark: each character as low byte, then high byte.
    QByteArray le("\xFF\xFE");
    for (const QChar c : text)
        le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    // The big-endian case, with the mark and the bytes in the other order.
    QByteArray be("\xFE\xFF");
    for (const QChar c : text)
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    // Carriage returns alone end the lines in this case.
    QString crOnly = text;
    crOnly.replace(u"\r\n"_s, u"\r"_s);
    const Case cases[] = {
        {"utf16le", le},
        {"utf16be", be},
        {"cr", crOnly.toUtf8()},
        {"crlf", text.toUtf8()},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + u".ini"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        Ini ini(path);
        // Every encoding and line ending must give the same two values.
        EXPECT_EQ(ini.readString(u"DATA"_s, u"DATAONE"_s), u"/数据/data.db"_s) << c.name;
        EXPECT_EQ(ini.readString(u"CONFIG"_s, u"DATABFHF"_s), u"/备份"_s) << c.name;
    }
}

} // namespace
