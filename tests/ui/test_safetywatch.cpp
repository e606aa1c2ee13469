/*
 * Tests that the login-time safety watch warns about a stored automatic-backup failure, makes the
 * day's automatic backup in the background once a day, and offers to restore the last checked
 * backup when the data file fails its quick check. The Watch fixture fixes the clock at a morning
 * time and points the config at the home's data file and at a backup folder inside the home. Each
 * test queues its expected prompts on `prompt` before `start()`, then blocks on `waitForResult`
 * for up to 60 seconds.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/app/safetywatch.h"
#include "ui/context/appcontext.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

struct Watch : test::WindowFixture
{
    Watch()
        : WindowFixture(QDateTime(QDate(2024, 5, 2), QTime(9, 0)))
    {}
    QString folder;

    void SetUp() override
    {
        folder = home.file(u"备份"_s);
        ctx.config().setDataFile(home.dataFile());
        ctx.config().setBackupFolder(folder);
    }
};

TEST_F(Watch, ShowsAnEarlierFailureAndMakesTheDaysBackupInTheBackground)
{
    // The failure text is stored in the ini before the watch is built. The expected warning
    // repeats it, followed by the advice line.
    ctx.config().ini().writeString(
        u"CONFIG"_s, u"ZIDONGBEIFENSHIBAI"_s, u"自动备份失败：磁盘已满"_s);
    SafetyWatch watch(ctx, nullptr);
    prompt->expect(Kind::Warning,
                   u"提示"_s,
                   u"自动备份失败：磁盘已满\n请检查备份文件夹，或在“备份”窗口中手动备份。"_s);
    watch.start();
    ASSERT_TRUE(watch.waitForResult(60000));
    const QList<BackupEntry> list = ListBackups(folder);
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list[0].automatic);
    EXPECT_TRUE(list[0].checkedOk);
    // Once the backup is made, the day is no longer due, so the second watch below finds nothing
    // to do and the folder still holds one backup.
    EXPECT_FALSE(AutomaticBackupDue(ctx.config(), QDate(2024, 5, 2)));

    // Once a day: the next login of the day makes none.
    SafetyWatch again(ctx, nullptr);
    again.start();
    ASSERT_TRUE(again.waitForResult(60000));
    EXPECT_EQ(ListBackups(folder).size(), 1);
}

TEST_F(Watch, ADamagedFileIsReportedWithTheOfferOfTheLastGoodBackup)
{
    // A good automatic backup from the evening before, made ahead of the damage, so it is the last
    // backup that passed its check.
    const AutoBackupResult good =
        RunAutomaticBackup(home.dataFile(), folder, QDateTime(QDate(2024, 5, 1), QTime(18, 0)), 30);
    ASSERT_TRUE(good.ok);
    // 300 rows of 500 characters grow the file well past the last 8192 bytes. The truncating
    // checkpoint then moves the WAL content into the main file, so the damage written below lands
    // on real pages.
    ctx.db().exec(u"create table t_probe (id integer primary key, note text)"_s);
    for (int i = 0; i < 300; ++i)
        ctx.db().exec(u"insert into t_probe (note) values (printf('%.500c', 'x'))"_s);
    ctx.db().exec(u"pragma wal_checkpoint(truncate)"_s);
    {
        QFile f(home.dataFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // 4096 bytes are overwritten starting 8192 bytes from the end, which damages pages inside
        // the file without changing its size.
        f.seek(f.size() - 8192);
        f.write(QByteArray(4096, '\x55'));
    }
    ctx.config().ini().writeString(u"CONFIG"_s, u"ZIDONGBEIFEN"_s, u"0"_s);

    SafetyWatch watch(ctx, nullptr);
    bool ended = false;
    watch.setQuitHandler([&] {
        ended = true;
    });
    // The fault is taken from the same quick check, so the expected question can quote it word for
    // word. The backup's size is formatted with the default locale to match the prompt text.
    const QString fault = QuickCheckDataFile(home.dataFile());
    ASSERT_FALSE(fault.isEmpty());
    const QString size = QLocale().formattedDataSize(QFileInfo(good.path).size());
    prompt->expect(
        Kind::Question,
        u"警告"_s,
        u"数据文件检查发现问题：%1\n\n最近一次检查通过的备份是 2024-05-01 18:00:00（%2）。\n"
        "现在用它恢复数据吗？当前的数据文件会先另存一份。"_s.arg(fault, size));
    prompt->expect(Kind::Info, u"提示"_s, u"系统恢复成功，请重新登录系统!"_s);
    watch.start();
    ASSERT_TRUE(watch.waitForResult(60000));
    // Accepting the restore ends the session through the quit handler, which matches the info
    // prompt asking the user to log in again.
    EXPECT_TRUE(ended);
    EXPECT_EQ(QuickCheckDataFile(home.dataFile()), QString());
    // The copy kept before the restore is named from the fixture clock's time, with hyphens in
    // place of the colons.
    EXPECT_TRUE(QFileInfo::exists(folder + u"/2024-05-02 09-00-00恢复前的备份.db"_s));
}

} // namespace
