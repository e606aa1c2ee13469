// The day's automatic backup of a shop kept on a database server: a dump of the real test server
// (MORVIQUE_TEST_PG), checked by reading it back and rotated like the file's copies.

#include <gtest/gtest.h>

#include <QDateTime>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/admin/session.h"
#include "core/audit/journal.h"
#include "core/data/db.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// The automatic backup of a shop on a server is a checked dump, rotated like the file's.
TEST(ServerDumps, AutomaticBackupIsACheckedDumpKeptLikeTheFileCopies)
{
    if (test::TestServerAddress().isEmpty())
        GTEST_SKIP() << test::kNoServer;
    test::TestHome home;
    const QString address = home.dataSource(Engine::Server);
    const QString folder = home.file(u"auto"_s);
    {
        Db db;
        db.open(address);
        Transaction tx(db);
        JournalEntry login;
        login.kind = JournalKind::Login;
        AppendJournal(db, Session{}, test::FakeClock(), login);
        tx.commit();
    }
    for (int day = 1; day <= 3; ++day) {
        const AutoBackupResult r = RunAutomaticServerBackup(
            address, folder, QDateTime(QDate(2026, 5, day), QTime(8, 0)), 2);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_TRUE(r.path.endsWith(u"自动备份.dump"_s));
    }
    const QList<BackupEntry> kept = ListBackups(folder, BackupFormat::ServerDump);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.first().at.date(), QDate(2026, 5, 3));
    EXPECT_TRUE(kept.first().automatic);
    EXPECT_TRUE(kept.first().checkedOk);
    // Its manifest holds the server's figures, the journal head among them.
    {
        Db db;
        db.open(address);
        const std::optional<BackupManifest> manifest = ReadBackupManifest(kept.first().path);
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->revision, db.schemaRevision());
        EXPECT_EQ(manifest->counts.value(u"t_user_info"_s),
                  db.scalar(u"select count(*) from t_user_info"_s).toLongLong());
        EXPECT_EQ(manifest->head.seq, 1);
        EXPECT_EQ(manifest->head, CurrentJournalHead(db));
        EXPECT_EQ(BackupJournalHeads(folder).size(), 2);
    }

    const AutoBackupResult refused =
        RunAutomaticServerBackup(u"postgresql:///nowhere?host=/nonexistent&sslmode=disable"_s,
                                 folder,
                                 QDateTime(QDate(2026, 5, 4), QTime(8, 0)),
                                 2);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.startsWith(u"自动备份失败："_s));
    EXPECT_EQ(ListBackups(folder, BackupFormat::ServerDump).size(), 2);
}

} // namespace
