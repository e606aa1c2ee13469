// The windows over the database server engine: the data migration window both ways, and the
// backup window on a server. They run against the real throwaway server of the test run
// (MORVIQUE_TEST_PG) and are skipped without one.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/admin/serverbackup.h"
#include "core/data/dialect.h"
#include "engines.h"
#include "memberrows.h"
#include "modal.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/admin/f_bfhf.h"
#include "ui/admin/f_sjqy.h"
#include "ui/context/appcontext.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

// An empty database on the test server for one test, dropped at its end (after `user`, when it
// was moved onto it, lets go of it).
struct EmptyServerDatabase
{
    explicit EmptyServerDatabase(Db &db)
        : user(db)
    {}
    ~EmptyServerDatabase()
    {
        if (user.path() == address)
            user.close();
        try {
            test::DropServerDatabase(name);
        } catch (const DbError &) {
            // The server went away with the test.
        }
    }
    EmptyServerDatabase(const EmptyServerDatabase &) = delete;
    EmptyServerDatabase &operator=(const EmptyServerDatabase &) = delete;

    Db &user;
    QString name = test::NewServerDatabase(true);
    QString address = test::TestServerDatabase(name);
};

QStringList ServerTables(const QString &address)
{
    Db db;
    db.open(address);
    return db.tableNames();
}

struct ServerWindows : test::WindowFixture
{
    void SetUp() override
    {
        if (test::TestServerAddress().isEmpty())
            GTEST_SKIP() << test::kNoServer;
    }
    template <typename T> static T *child(QWidget &w, const QString &name)
    {
        auto *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static void click(QWidget &w, const QString &name)
    {
        if (auto *b = child<QPushButton>(w, name))
            b->click();
    }
    // Members of the data file, `count` of them with 10 in their wallets.
    void addMembers(int count)
    {
        Query(ctx.db(),
              u"with recursive n(i) as (select 1 union all select i + 1 from n where i < :count) "
              "insert into t_member(memberid, card, member, dzqb) "
              "select i, 'K' || i, '会员' || i, 10 from n"_s)
            .bind(u"count"_s, count)
            .exec();
    }
};

TEST_F(ServerWindows, MigrationMovesTheMembersThenTheTillSwitchesAndExportsThemBack)
{
    addMembers(3);
    ctx.session() = Session{1, u"系统管理员"_s, home.dataFile(), true};
    EmptyServerDatabase server(ctx.db());
    QSignalSpy switched(&ctx.events(), &AppEvents::dataSourceChanged);

    Tt_sjqy w(ctx);
    w.show();
    // The file in use is what goes to the server.
    EXPECT_EQ(child<QLineEdit>(w, u"fileBox"_s)->text(), home.dataFile());
    child<QLineEdit>(w, u"addressBox"_s)->setText(server.address);
    prompt
        ->expect(
            Kind::Question,
            u"提示"_s,
            u"把数据文件“%1”的全部数据迁移到服务器“%2”吗？\n服务器上的数据库必须是空的。"_s.arg(
                QDir::toNativeSeparators(home.dataFile()), server.address))
        .expect(Kind::Question,
                u"提示"_s,
                u"数据已迁移到服务器并核对无误。\n要让本机从现在起使用服务器上的数据吗？"_s)
        .expect(
            Kind::Info,
            u"提示"_s,
            u"本机已改用数据库服务器：\n%1\n其它收银台请在登录窗口的“数据文件”一栏填入同一个地址。"_s
                .arg(server.address));
    click(w, u"btnToServer"_s);
    EXPECT_TRUE(w.isRunning());
    EXPECT_TRUE(child<QPushButton>(w, u"btnCancel"_s)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 120000);
    EXPECT_TRUE(prompt->done());

    // The summary lists every table with the rows and totals that were checked.
    auto *summary = child<QTableWidget>(w, u"summary"_s);
    int memberRow = -1;
    for (int r = 0; r < summary->rowCount(); ++r)
        if (summary->item(r, 0)->text() == u"t_member"_s)
            memberRow = r;
    ASSERT_GE(memberRow, 0);
    EXPECT_EQ(summary->item(memberRow, 1)->text(), u"3"_s);
    EXPECT_TRUE(summary->item(memberRow, 2)->text().contains(u"dzqb=30"_s));
    EXPECT_EQ(child<QProgressBar>(w, u"progress"_s)->value(), 100);

    // This till now works on the server, and remembers it.
    EXPECT_EQ(switched.count(), 1);
    EXPECT_TRUE(ctx.db().isServer());
    EXPECT_EQ(ctx.session().dataPath, server.address);
    EXPECT_EQ(ctx.config().dataFile(), server.address);
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_member"_s).toInt(), 3);
    EXPECT_DOUBLE_EQ(ctx.db().scalar(u"select sum(dzqb) from t_member"_s).toDouble(), 30);

    // The way back: the server's data into a new file the shop can carry.
    ctx.db().exec(u"update t_member set dzqb = 25 where card = 'k2'"_s);
    EXPECT_EQ(child<QLineEdit>(w, u"sourceAddressBox"_s)->text(), QString());
    child<QLineEdit>(w, u"sourceAddressBox"_s)->setText(server.address);
    const QString carried = home.file(u"carried"_s);
    files->answer(carried);
    click(w, u"btnChooseNewFile"_s);
    EXPECT_EQ(child<QLineEdit>(w, u"newFileBox"_s)->text(), carried + u".db"_s);
    prompt->expect(
        Kind::Info, u"提示"_s, u"服务器的数据已导出为数据文件：\n"_s + carried + u".db"_s);
    click(w, u"btnToFile"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 120000);
    EXPECT_TRUE(prompt->done());
    Db file;
    file.open(carried + u".db"_s);
    EXPECT_FALSE(file.isServer());
    EXPECT_EQ(file.scalar(u"select count(*) from t_member"_s).toInt(), 3);
    EXPECT_DOUBLE_EQ(file.scalar(u"select sum(dzqb) from t_member"_s).toDouble(), 45);

    // An existing file is never written over.
    prompt->expect(Kind::Warning,
                   u"提示"_s,
                   u"文件“%1”已经存在。为了不覆盖已有的数据，请选择一个新的文件名。"_s.arg(
                       carried + u".db"_s));
    click(w, u"btnToFile"_s);
    EXPECT_FALSE(w.isRunning());
}

TEST_F(ServerWindows, CancelledMigrationLeavesTheServerDatabaseEmpty)
{
    addMembers(3000);
    EmptyServerDatabase server(ctx.db());
    Tt_sjqy w(ctx);
    w.show();
    child<QLineEdit>(w, u"addressBox"_s)->setText(server.address);
    prompt
        ->expect(
            Kind::Question,
            u"提示"_s,
            u"把数据文件“%1”的全部数据迁移到服务器“%2”吗？\n服务器上的数据库必须是空的。"_s.arg(
                QDir::toNativeSeparators(home.dataFile()), server.address))
        .expect(Kind::Info, u"提示"_s, u"数据迁移已取消，服务器上的数据库保持原样。"_s);
    click(w, u"btnToServer"_s);
    ASSERT_TRUE(w.isRunning());
    // Esc while it runs stops the copy; the window stays to say so.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 120000);
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(ServerTables(server.address), QStringList());
    EXPECT_FALSE(ctx.db().isServer());

    // Nothing was left in the way: the next run goes through.
    prompt
        ->expect(
            Kind::Question,
            u"提示"_s,
            u"把数据文件“%1”的全部数据迁移到服务器“%2”吗？\n服务器上的数据库必须是空的。"_s.arg(
                QDir::toNativeSeparators(home.dataFile()), server.address))
        .expect(Kind::Info, u"提示"_s, u"数据已迁移到服务器并核对无误。"_s);
    click(w, u"btnToServer"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 120000);
    EXPECT_TRUE(prompt->done());
    Db db;
    db.open(server.address);
    EXPECT_EQ(db.scalar(u"select count(*) from t_member"_s).toInt(), 3000);
}

TEST_F(ServerWindows, UnusableAddressesAndANonEmptyServerAreRefusedPlainly)
{
    Tt_sjqy w(ctx);
    w.show();
    auto *address = child<QLineEdit>(w, u"addressBox"_s);
    const struct
    {
        QString address;
        QString message;
    } cases[] = {
        {QString(), u"请输入数据库服务器的地址，例如 postgresql://服务器:5432/数据库?user=用户"_s},
        {u"shop.db"_s,
         u"“shop.db”不是数据库服务器的地址。地址的写法：postgresql://服务器:5432/数据库?user=用户"_s},
        {u"postgresql://till:secret@db.shop/salon"_s, kAddressPasswordRefusal},
    };
    for (const auto &c : cases) {
        address->setText(c.address);
        prompt->expect(Kind::Warning, u"提示"_s, c.message);
        click(w, u"btnToServer"_s);
        EXPECT_TRUE(prompt->done()) << c.address.toStdString();
        EXPECT_FALSE(w.isRunning());
    }

    // A server database that already holds a shop is left as it is; the log gets the reason.
    const QString shop = home.dataSource(Engine::Server);
    address->setText(shop);
    prompt
        ->expect(
            Kind::Question,
            u"提示"_s,
            u"把数据文件“%1”的全部数据迁移到服务器“%2”吗？\n服务器上的数据库必须是空的。"_s.arg(
                QDir::toNativeSeparators(home.dataFile()), shop))
        .expect(
            Kind::Error,
            u"提示"_s,
            u"数据迁移没有完成，服务器上的数据库保持原样。\n请确认服务器地址正确、服务器可以连接、"
            "目标数据库是空的，然后重试。"_s);
    click(w, u"btnToServer"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isRunning(), 120000);
    EXPECT_TRUE(prompt->done());
}

// Backup and restore in the backup window when the shop's data is on a server: dumps in the
// backup folder, listed like the file backups; "优化" has no meaning there.
TEST_F(ServerWindows, BackupWindowDumpsAndRestoresTheServer)
{
    ctx.db().close();
    ASSERT_TRUE(home.openData(ctx.db(), Engine::Server));
    const QString address = ctx.db().path();
    ctx.config().setDataFile(address);
    const QString folder = home.file(u"backups"_s);
    ctx.config().setBackupFolder(folder);
    test::InsertMember(ctx.db(), {.memberid = 1, .card = u"K1"_s, .member = u"会员"_s, .dzqb = 88});

    Tt_bfhf w(ctx);
    bool ended = false;
    w.setQuitHandler([&] {
        ended = true;
    });
    w.show();
    auto *compact = child<QPushButton>(w, u"btnCompact"_s);
    EXPECT_FALSE(compact->isEnabled());
    EXPECT_FALSE(compact->toolTip().isEmpty());
    EXPECT_EQ(child<QLineEdit>(w, u"dataFileBox"_s)->text(), address);

    const QString stamp = u"2026-05-01 08-00-00"_s;
    files->answer(folder + u'/' + stamp);
    prompt->expect(Kind::Info, u"提示！"_s, u"成功备份数据！"_s);
    click(w, u"btnBackup"_s);
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(files->filters.last(), u"数据库备份 (*.dump);;所有文件 (*)"_s);
    const QString dump = folder + u'/' + stamp + u".dump"_s;
    ASSERT_TRUE(QFileInfo::exists(dump));
    EXPECT_EQ(CheckServerDump(dump), QString());
    auto *list = child<QTableWidget>(w, u"backupList"_s);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 1)->text(), u"手动备份"_s);

    ctx.db().exec(u"update t_member set dzqb = 1"_s);
    test::InsertMember(ctx.db(), {.memberid = 2, .card = u"K2"_s, .member = u"新"_s});

    // A file that is no dump is refused before anything is saved or replaced.
    const QString junk = home.file(u"junk.dump"_s);
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a dump");
    }
    files->answer(junk);
    prompt->expect(
        Kind::Error, u"错误！"_s, u"所选文件不能用于恢复：它不是完整的数据库备份。\n"_s + junk);
    click(w, u"btnRestore"_s);
    EXPECT_TRUE(prompt->done());
    ASSERT_TRUE(ctx.db().isOpen());
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_member"_s).toInt(), 2);

    // The dump brings back what was there; what was there before is kept as a dump too.
    files->answer(dump);
    prompt->expect(Kind::Info, u"提示"_s, u"系统恢复成功，请重新登录系统!"_s);
    test::AnswerNextModal<QDialog>([](QDialog *exitWindow) {
        exitWindow->findChild<QPushButton *>(u"btnExit"_s)->click(); // "直接退出"
    });
    click(w, u"btnRestore"_s);
    EXPECT_TRUE(prompt->done());
    EXPECT_TRUE(ended);
    EXPECT_EQ(files->captions.last(), u"选择恢复文件"_s);
    EXPECT_FALSE(ctx.db().isOpen());
    const QString safety = folder + u'/' + stamp + u"恢复前的备份.dump"_s;
    EXPECT_TRUE(QFileInfo::exists(safety));
    {
        Db db;
        db.open(address);
        EXPECT_EQ(db.scalar(u"select count(*) from t_member"_s).toInt(), 1);
        EXPECT_DOUBLE_EQ(db.scalar(u"select dzqb from t_member"_s).toDouble(), 88);
    }
    const QList<BackupEntry> listed = ListBackups(folder, BackupFormat::ServerDump);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(ListBackups(folder).isEmpty()); // no data-file backups among them
}

} // namespace
