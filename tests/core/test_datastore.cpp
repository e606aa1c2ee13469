// The shop's data as one store whatever holds it: backup, restore, compaction and the automatic
// backup through the same calls, and the policy of the safety rounds after a login and at exit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "builders.h"
#include "core/admin/datastore.h"
#include "core/data/config.h"
#include "core/data/db.h"
#include "core/data/ini.h"
#include "core/usererror.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

const QString kServerAddress = u"postgresql://db.shop:5432/salon?user=till"_s;

TEST(DataStore, WhatEachStoreOffers)
{
    test::TestHome home;
    const auto file = DataStore::For(u"  "_s + home.dataFile() + u' ');
    EXPECT_EQ(file->source(), home.dataFile());
    EXPECT_EQ(file->backupFormat(), BackupFormat::DataFile);
    EXPECT_TRUE(file->canCompact());
    EXPECT_TRUE(file->canCheck());
    // A backup over the data file itself or its log is refused.
    EXPECT_THROW(file->checkDestination(home.dataFile()), UserError);
    EXPECT_THROW(file->checkDestination(home.dataFile() + u"-wal"_s), UserError);
    EXPECT_NO_THROW(file->checkDestination(home.file(u"copy.db"_s)));

    const auto server = DataStore::For(kServerAddress);
    EXPECT_EQ(server->backupFormat(), BackupFormat::ServerDump);
    EXPECT_FALSE(server->canCompact());
    EXPECT_FALSE(server->canCheck());
    EXPECT_EQ(server->check(), QString());
    Db db;
    EXPECT_THROW(server->compact(db, home.file(u"备份"_s), QDateTime::currentDateTime()),
                 UserError);
}

// The store on an open data file: a backup, a compaction and a restore through the store, each
// with the copy it promises.
TEST(DataStore, FileBackupCompactAndRestore)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    test::AddProbeRows(db, 50);
    const auto store = DataStore::For(db.path());
    const QString folder = home.file(u"备份"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime at(QDate(2026, 5, 1), QTime(9, 0));

    const QString copy = folder + u"/copy.db"_s;
    store->backup(db, copy);
    EXPECT_EQ(store->check(), QString());
    EXPECT_EQ(DataStore::For(copy)->check(), QString());

    const QString beforeCompact = store->compact(db, folder, at);
    EXPECT_TRUE(QFileInfo::exists(beforeCompact));
    EXPECT_TRUE(db.isOpen());
    db.exec(u"delete from t_probe"_s);

    const QString beforeRestore = store->restore(db, copy, folder, at.addSecs(60));
    EXPECT_TRUE(QFileInfo::exists(beforeRestore));
    EXPECT_FALSE(db.isOpen()); // the program ends after a restore
    db.open(home.dataFile());
    EXPECT_EQ(db.scalar(u"select count(*) from t_probe"_s).toInt(), 50);
}

// Who decides what the rounds do: config.ini's settings, the day's record and the store.
TEST(SafetyRounds, LoginAndExitFollowTheSettingsAndTheStore)
{
    test::TestHome home;
    const QDateTime now(QDate(2026, 5, 1), QTime(9, 0));
    const struct
    {
        const char *name;
        QString source;
        QString moment; // ZIDONGBEIFENSHIJI
        bool enabled;
        bool doneToday;
        bool loginCheck, loginBackup, exitBackup;
    } cases[] = {
        {"file, at login", home.dataFile(), u""_s, true, false, true, true, false},
        {"file, at exit", home.dataFile(), u"退出"_s, true, false, true, false, true},
        {"file, done today", home.dataFile(), u""_s, true, true, true, false, false},
        {"file, switched off", home.dataFile(), u"退出"_s, false, false, true, false, false},
        {"server, at login", kServerAddress, u""_s, true, false, false, true, false},
        {"server, at exit", kServerAddress, u"退出"_s, true, false, false, false, true},
        {"server, done today", kServerAddress, u""_s, true, true, false, false, false},
        {"nothing open", u""_s, u""_s, true, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString ini = home.file(u"config-"_s + QString::fromLatin1(c.name) + u".ini"_s);
        QFile::remove(ini);
        Config config(ini);
        config.ini().writeString(u"CONFIG"_s, u"ZIDONGBEIFEN"_s, c.enabled ? u"1"_s : u"0"_s);
        config.ini().writeString(u"CONFIG"_s, u"ZIDONGBEIFENSHIJI"_s, c.moment);
        config.ini().writeString(u"CONFIG"_s, u"BAOLIUBEIFEN"_s, u"7"_s);
        if (c.doneToday)
            RecordAutomaticBackup(config, now.date(), AutoBackupResult{true, {}, {}});

        const SafetyRound login = SafetyAtLogin(config, c.source, now);
        EXPECT_EQ(login.check, c.loginCheck);
        EXPECT_EQ(login.backup, c.loginBackup);
        EXPECT_EQ(login.idle(), !c.loginCheck && !c.loginBackup);
        const SafetyRound exit = SafetyAtExit(config, c.source, now);
        EXPECT_FALSE(exit.check);
        EXPECT_EQ(exit.backup, c.exitBackup);
        if (c.loginBackup || c.exitBackup) {
            EXPECT_EQ((c.loginBackup ? login : exit).keep, 7);
            EXPECT_EQ((c.loginBackup ? login : exit).folder, config.backupFolder());
        }
    }
}

// A round checks, then backs up; a damaged file is reported and not copied over the good
// backups, and the record takes the backup only when one ran.
TEST(SafetyRounds, ADamagedFileIsNotBackedUp)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    test::AddProbeRows(db, 20);
    db.close();
    const QDateTime now(QDate(2026, 5, 1), QTime(9, 0));
    SafetyRound round;
    round.source = home.dataFile();
    round.check = true;
    round.backup = true;
    round.folder = home.file(u"备份"_s);
    ASSERT_TRUE(QDir().mkpath(round.folder));
    round.now = now;
    round.keep = 3;

    const SafetyRound::Outcome sound = round.run();
    EXPECT_EQ(sound.fault, QString());
    ASSERT_TRUE(sound.backupRan);
    EXPECT_TRUE(sound.backup.ok) << sound.backup.message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(sound.backup.path));

    {
        QFile f(home.dataFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write(QByteArray(8192, '\x55'));
    }
    round.now = now.addDays(1);
    const SafetyRound::Outcome damaged = round.run();
    EXPECT_FALSE(damaged.fault.isEmpty());
    EXPECT_FALSE(damaged.backupRan);
    EXPECT_EQ(ListBackups(round.folder).size(), 1);

    Config config(home.file(u"config.ini"_s));
    RecordSafetyRound(config, now.date().addDays(1), damaged);
    EXPECT_TRUE(AutomaticBackupDue(config, now.date().addDays(1)));
    RecordSafetyRound(config, now.date(), sound);
    EXPECT_FALSE(AutomaticBackupDue(config, now.date()));
}

} // namespace
