// Backups the owner can trust: the age of the newest good backup, the restore drill against the
// manifest, the restore's journal entry and the login's quick verification.
#include <functional>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "builders.h"
#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/admin/session.h"
#include "core/audit/backupcare.h"
#include "core/audit/journal.h"
#include "core/audit/journalwatch.h"
#include "core/data/config.h"
#include "core/data/db.h"
#include "core/data/ini.h"
#include "core/pos/posting.h"
#include "core/pos/slip.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

class BackupCare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.userId = 1;
        session.userName = u"系统管理员"_s;
        db.open(data);
        test::AddItem(db, {1, u"洗剪吹"_s, {}, u"全部"_s, {}, {}, 20});
        sell(3);
    }
    void sell(int bills)
    {
        for (int i = 0; i < bills; ++i) {
            AddSlipLine(db, SlipKind::Sale, {1, 1, 20, {}, {}, true});
            CheckoutInput in;
            in.tendered = 20;
            PostCheckout(db, session, clock, in);
        }
    }
    QByteArray digest(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    test::TestHome home;
    const QString data = home.dataFile();
    Db db;
    Session session;
    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15))};
};

TEST_F(BackupCare, AgeOfTheNewestGoodBackup)
{
    const QString folder = home.file(u"backups"_s);
    const auto age = [&](const QDateTime &now) {
        return LastGoodBackupAge(folder, BackupFormat::DataFile, now);
    };
    BackupAge none = age(clock.now());
    EXPECT_EQ(none.text(), u"最近一次通过检查的备份: 无"_s);
    EXPECT_TRUE(none.stale);

    db.close();
    ASSERT_TRUE(RunAutomaticBackup(data, folder, clock.now(), 5, AutoBackupPace::Straight).ok);
    // A newer file whose check never ran is not a good backup.
    QFile junk(QDir(folder).filePath(BackupTimeStamp(clock.now().addSecs(3600)) + u".db"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a backup");
    junk.close();

    const struct
    {
        qint64 secondsLater;
        QString text;
        bool stale;
    } cases[] = {
        {0, u"最近一次通过检查的备份: 0 小时前"_s, false},
        {3 * 3600 + 59, u"最近一次通过检查的备份: 3 小时前"_s, false},
        {24 * 3600 - 1, u"最近一次通过检查的备份: 23 小时前"_s, false},
        {24 * 3600, u"最近一次通过检查的备份: 24 小时前"_s, true},
        {50 * 3600, u"最近一次通过检查的备份: 50 小时前"_s, true},
    };
    for (const auto &c : cases) {
        const BackupAge a = age(clock.now().addSecs(c.secondsLater));
        EXPECT_EQ(a.text(), c.text);
        EXPECT_EQ(a.stale, c.stale) << c.secondsLater;
    }
}

// A good backup passes the drill and the data file is not touched; a backup changed afterwards,
// cut off, or whose manifest no longer matches fails it, and the drill says what it found.
TEST_F(BackupCare, RestoreDrillPassesAGoodBackupAndFailsATamperedOne)
{
    db.close();
    const struct
    {
        const char *name;
        std::function<void(const QString &backup)> tamper;
        QString expected; // a part of what the drill reports; empty: it passes
    } cases[] = {
        {"untouched", [](const QString &) {}, {}},
        {"a bill's amount changed in the backup",
         [](const QString &backup) {
             Db b;
             b.open(backup);
             b.exec(u"update t_bill_header set amount = 2, xjje = 2 where bseqid = 2"_s);
         },
         u"单据 2 被改动"_s},
        {"a bill line deleted in the backup",
         [](const QString &backup) {
             Db b;
             b.open(backup);
             b.exec(u"delete from t_bill_detail where bseqid = 3"_s);
         },
         u"数据表 t_bill_detail 清单为 3 行，备份中为 2 行"_s},
        {"the manifest's newest bill changed",
         [](const QString &backup) {
             Ini record(QDir(QFileInfo(backup).absolutePath()).filePath(u"备份检查记录.ini"_s));
             record.writeString(QFileInfo(backup).fileName(), u"ZUIXINDANHAO"_s, u"4"_s);
         },
         u"最新单号 清单为 4，备份中为 3"_s},
        {"the backup cut off",
         [](const QString &backup) {
             QFile f(backup);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.resize(f.size() / 2));
         },
         u"所选文件不能用于恢复"_s},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = home.file(u"drill"_s + QString::number(n++));
        const AutoBackupResult backup =
            RunAutomaticBackup(data, folder, clock.now(), 5, AutoBackupPace::Straight);
        ASSERT_TRUE(backup.ok) << backup.message.toStdString();
        c.tamper(backup.path);
        const QByteArray before = digest(data);

        const DrillResult r = RunRestoreDrill(folder, clock.now());
        EXPECT_EQ(r.backup, backup.path);
        EXPECT_EQ(digest(data), before);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(r.ok) << r.summary().toStdString();
            EXPECT_EQ(r.found.newestBill, 3);
            EXPECT_EQ(r.found.head.seq, 3);
            EXPECT_TRUE(r.summary().startsWith(u"恢复演练通过"_s)) << r.summary().toStdString();
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.summary().contains(c.expected)) << r.summary().toStdString();
            EXPECT_TRUE(r.summary().startsWith(u"恢复演练未通过"_s));
        }
        EXPECT_TRUE(r.summary().contains(u"用时"_s));
    }

    const DrillResult none = RunRestoreDrill(home.file(u"empty"_s), clock.now());
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.backup.isEmpty());
}

// A restore goes on from the restored data's newest entry; heads written down before it past
// that entry are the replaced data's, while a head written after it is still held to account.
TEST_F(BackupCare, RestoreEntryContinuesTheRestoredChain)
{
    const QString copy = home.file(u"copy.db"_s);
    BackupDataFile(db, copy);
    const JournalHead atBackup = CurrentJournalHead(db);
    sell(2);
    clock.advance(60);
    const JournalHead replaced = CurrentJournalHead(db);
    ASSERT_EQ(replaced.seq, atBackup.seq + 2);

    clock.advance(3600);
    RestoreDataFile(db, copy, data);
    db.open(data);
    // Without its entry the restore looks like the newest entries cut off.
    EXPECT_FALSE(VerifyJournal(db, {replaced}).clean());
    db.close();

    const JournalHead entry =
        JournalRestore(data, u"A"_s, session, clock, QFileInfo(copy).fileName(), replaced);
    db.open(data);
    EXPECT_EQ(entry.seq, atBackup.seq + 1);
    Query q(db, u"select kind, prevhash, detail from t_journal where seq = :s"_s);
    q.bind(u"s"_s, entry.seq);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(u"kind"_s), JournalKind::Restore);
    EXPECT_EQ(q.text(u"prevhash"_s), atBackup.hash);
    EXPECT_TRUE(q.text(u"detail"_s).contains(atBackup.hash));
    EXPECT_TRUE(q.text(u"detail"_s).contains(replaced.hash));
    q.finish();

    JournalReport report = VerifyJournal(db, {atBackup, replaced});
    EXPECT_TRUE(report.clean()) << report.summary().toStdString();
    // The login's quick check from the replaced data's head falls back to the whole journal.
    report = QuickVerifyJournal(db, replaced);
    EXPECT_TRUE(report.clean()) << report.summary().toStdString();
    EXPECT_EQ(report.head, entry);

    clock.advance(60);
    sell(1);
    const JournalHead after = CurrentJournalHead(db);
    db.exec(u"delete from t_journal where seq = "_s + QString::number(after.seq));
    report = VerifyJournal(db, {atBackup, replaced, after});
    ASSERT_EQ(report.findings.size(), 2) << report.summary().toStdString();
    EXPECT_EQ(report.findings[0].kind, JournalFinding::Kind::BillUnrecorded);
    EXPECT_EQ(report.findings[1].kind, JournalFinding::Kind::HeadMissing);
    EXPECT_EQ(report.findings[1].seq, after.seq);
}

// The login's check reads only what came after the head it verified last, remembered per
// computer, and still finds an entry changed after it or the remembered head cut off.
TEST_F(BackupCare, QuickVerificationFromTheRememberedHead)
{
    Config config(home.file(u"config.ini"_s));
    EXPECT_EQ(LastVerifiedHead(config), JournalHead{});
    JournalReport report = QuickVerifyJournal(db, LastVerifiedHead(config));
    ASSERT_TRUE(report.clean());
    EXPECT_EQ(report.entries, 3);
    RememberVerifiedHead(config, report.head);
    EXPECT_EQ(LastVerifiedHead(config), report.head);

    sell(2);
    const JournalHead verified = LastVerifiedHead(config);
    report = QuickVerifyJournal(db, verified);
    EXPECT_TRUE(report.clean()) << report.summary().toStdString();
    EXPECT_EQ(report.entries, 2);
    EXPECT_EQ(report.head.seq, 5);

    db.exec(u"update t_journal set cash = 1 where seq = 5"_s);
    report = QuickVerifyJournal(db, verified);
    EXPECT_FALSE(report.clean());
    db.exec(u"update t_journal set cash = 20 where seq = 5"_s);
    ASSERT_TRUE(QuickVerifyJournal(db, verified).clean());

    db.exec(u"delete from t_journal where seq >= 3"_s);
    report = QuickVerifyJournal(db, verified);
    EXPECT_FALSE(report.clean());
    EXPECT_TRUE(report.summary().contains(u"第 3 条已不在营业日志中"_s))
        << report.summary().toStdString();
}

} // namespace
