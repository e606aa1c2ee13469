/*
 * Drives the backup window through its buttons against a fixture whose clock reads 2024-05-01
 * 18:30:05, with scripted file-dialog answers and scripted prompts checked in order. Each test
 * seeds a probe table with five rows, so a copy's row count, read over its own connection, shows
 * which state of the data it holds. Backup, restore, the restore drill, compaction and the exit
 * window's backup are each run on a success path and on a refusal or failure. Showing the window
 * is also checked for how it fills and stores the folder settings, with HOME redirected so the
 * default folder lands in the test's folder.
 */
#include <functional>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/audit/journal.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "scripted.h"
#include "test_main_fixture.h"
#include "testhome.h"
#include "ui/admin/f_bfhf.h"
#include "ui/admin/f_tcxt.h"
#include "ui/context/appcontext.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

// The default backup folder lives in the user's home: point it into the test's folder.
class UserHome
{
public:
    // Makes the folder first, then sets HOME to it; the previous value is kept so the destructor
    // can put it back when the fixture ends.
    explicit UserHome(const QString &path)
        : m_old(qgetenv("HOME"))
    {
        QDir().mkpath(path);
        qputenv("HOME", QFile::encodeName(path));
    }
    ~UserHome()
    {
        qputenv("HOME", m_old);
    }
    // Not copyable, so HOME is restored exactly once.
    UserHome(const UserHome &) = delete;
    UserHome &operator=(const UserHome &) = delete;

private:
    QByteArray m_old;
};

// The fixture clock's time as it appears in file names: backups made without a dialog and the
// copies taken before a restore or a compaction are named from it.
const QString kStamp = u"2024-05-01 18-30-05"_s;

// Opens its own connection to the file, so the count reflects what is on disk in that copy rather
// than the window's live database.
qint64 ProbeRows(const QString &path)
{
    Db db;
    db.open(path);
    return db.scalar(u"select count(*) from t_probe"_s).toLongLong();
}

// Clicks a button of the next modal window once it runs its own event loop.
void ClickInNextModal(const QString &button)
{
    // The timer has no parent and deletes itself only after it clicks; callers arm it before the
    // click that opens the modal, because that click blocks inside the modal's event loop, where
    // the 10 ms ticks still fire.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        QWidget *modal = QApplication::activeModalWidget();
        // Keeps polling until a modal is active and holds a button with that object name.
        if (auto *b = modal ? modal->findChild<QPushButton *>(button) : nullptr) {
            timer->stop();
            timer->deleteLater();
            b->click();
        }
    });
    timer->start();
}

struct BackupWindow : test::WindowFixture
{
    BackupWindow()
        : WindowFixture(QDateTime(QDate(2024, 5, 1), QTime(18, 30, 5)))
    {}
    // Base members are built first, so home already exists; living as long as the fixture, this
    // keeps Config::defaultBackupFolder() inside the test folder.
    UserHome userHome{home.file(u"user"_s)};
    QString folder; // the configured backup folder

    // Five probe rows are the baseline every test counts against; the backup folder is only named
    // here, not made, so the window's own creation of it can be seen, and its non-ASCII name
    // passes such a path through the backup code.
    void SetUp() override
    {
        ctx.db().exec(u"create table t_probe (id integer primary key, note text)"_s);
        addRows(5);
        folder = home.file(u"备份"_s);
    }
    void addRows(int n)
    {
        for (int i = 0; i < n; ++i)
            ctx.db().exec(u"insert into t_probe (note) values ('x')"_s);
    }
    // Tests that skip this call start with no config file at all.
    void configure(const QString &backupFolder)
    {
        ctx.config().setDataFile(home.dataFile());
        ctx.config().setBackupFolder(backupFolder);
    }
    static QPushButton *button(QWidget &w, const QString &name)
    {
        // A missing button is reported by name without stopping the test.
        auto *b = w.findChild<QPushButton *>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    static QString box(QWidget &w, const QString &name)
    {
        return w.findChild<QLineEdit *>(name)->text();
    }
};

TEST_F(BackupWindow, ShowFillsTheBoxesAndMakesTheFolder)
{
    configure(QString());
    {
        // Scoped so this window is gone before the second one reads the changed setting.
        Tt_bfhf w(ctx);
        w.show();
        // An empty setting becomes the default folder, made and remembered.
        EXPECT_EQ(box(w, u"folderBox"_s), Config::defaultBackupFolder());
        EXPECT_TRUE(QFileInfo(Config::defaultBackupFolder()).isDir());
        EXPECT_EQ(ctx.config().backupFolderSetting(), Config::defaultBackupFolder());
        EXPECT_EQ(box(w, u"dataFileBox"_s), home.dataFile());
        EXPECT_EQ(box(w, u"programFolderBox"_s), AppPaths::home());
    }
    // This folder does not exist yet; showing the window makes it.
    ctx.config().setBackupFolder(folder);
    Tt_bfhf w(ctx);
    w.show();
    EXPECT_EQ(box(w, u"folderBox"_s), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(BackupWindow, ShowWithoutConfigStoresTheEmptyBoxes)
{
    // Without configure() there is no config file; showing writes one with empty entries instead
    // of filling in defaults.
    ASSERT_FALSE(ctx.config().exists());
    Tt_bfhf w(ctx);
    w.show();
    EXPECT_TRUE(ctx.config().exists());
    EXPECT_EQ(box(w, u"folderBox"_s), QString());
    EXPECT_EQ(ctx.config().backupFolderSetting(), QString());
    // The fallback "?" would come back only if the key were absent, so an empty result shows the
    // key was written empty.
    EXPECT_EQ(ctx.config().ini().readString(u"DATA"_s, u"DATAONE"_s, u"?"_s), QString());
    EXPECT_FALSE(QFileInfo::exists(Config::defaultBackupFolder()));
}

TEST_F(BackupWindow, ChosenOrCancelledFolderAndTheDefaultAfterACancel)
{
    configure(folder);
    Tt_bfhf w(ctx);
    w.show();
    files->answer(home.file(u"chosen"_s));
    button(w, u"btnFolder"_s)->click();
    EXPECT_EQ(files->captions.last(), u"The Caption"_s);
    EXPECT_EQ(box(w, u"folderBox"_s), home.file(u"chosen"_s));
    EXPECT_EQ(ctx.config().backupFolderSetting(), home.file(u"chosen"_s));

    // An empty answer is a cancelled dialog: it clears both the box and the stored setting.
    files->answer(QString());
    button(w, u"btnFolder"_s)->click();
    EXPECT_EQ(box(w, u"folderBox"_s), QString());
    EXPECT_EQ(ctx.config().backupFolderSetting(), QString());

    // The next backup makes and remembers the default folder; the box stays empty.
    const QString dest = Config::defaultBackupFolder() + u'/' + kStamp;
    // The answer has no ".db"; the window adds it, which is why the copy is read at dest + ".db".
    files->answer(dest);
    prompt->expect(Kind::Info, u"提示！"_s, u"成功备份数据！"_s);
    button(w, u"btnBackup"_s)->click();
    EXPECT_EQ(ctx.config().backupFolderSetting(), Config::defaultBackupFolder());
    EXPECT_EQ(box(w, u"folderBox"_s), QString());
    EXPECT_EQ(ProbeRows(dest + u".db"_s), 5);
}

TEST_F(BackupWindow, BackupSucceedsOrSaysItFailed)
{
    configure(folder);
    Tt_bfhf w(ctx);
    w.show();
    files->answer(folder + u'/' + kStamp);
    prompt->expect(Kind::Info, u"提示！"_s, u"成功备份数据！"_s);
    button(w, u"btnBackup"_s)->click();
    EXPECT_EQ(files->filters.last(), u"数据文件 (*.db);;所有文件 (*)"_s);
    EXPECT_EQ(ProbeRows(folder + u'/' + kStamp + u".db"_s), 5);
    // The backup leaves the live connection open.
    EXPECT_TRUE(ctx.db().isOpen());

    // A folder whose parent is missing cannot be made: the copy fails.
    const QString orphan = home.file(u"missing/软件备份"_s);
    // "missing" is never created, so making a folder one level below it fails.
    ctx.config().setBackupFolder(orphan);
    Tt_bfhf w2(ctx);
    w2.show();
    files->answer(orphan + u'/' + kStamp);
    prompt->expect(Kind::Error, u"错误！"_s, u"备份数据失败，请重试！!"_s);
    button(w2, u"btnBackup"_s)->click();
    EXPECT_FALSE(QFileInfo::exists(orphan));
}

// The owner reaches the data folder (data file, config.ini, templates) from here.
TEST_F(BackupWindow, OpenHomeFolderShowsItInTheFileManager)
{
    configure(folder);
    // Ownership passes to the context; the reference stays valid while ctx holds it, so the
    // recorded URLs can be read after the click.
    auto owner = std::make_unique<test::RecordingLauncher>();
    test::RecordingLauncher &launcher = *owner;
    ctx.setLauncher(std::move(owner));
    Tt_bfhf w(ctx);
    w.show();
    QPushButton *open = button(w, u"btnOpenHome"_s);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), u"打开数据文件夹"_s);
    open->click();
    // Exactly one URL is opened: the program's home folder as a local-file URL.
    EXPECT_EQ(launcher.urls, (QList<QUrl>{QUrl::fromLocalFile(AppPaths::home())}));
}

TEST_F(BackupWindow, RestoreRefusesAFileThatIsNotOurs)
{
    configure(folder);
    const QString text = home.file(u"notes.db"_s);
    {
        // A file with the right extension but plain text content.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a data file at all, only some text\n");
    }
    Tt_bfhf w(ctx);
    w.show();
    files->answer(text);
    // The message says what is wrong; the file is refused before anything is copied or replaced.
    prompt->expect(
        Kind::Error, u"错误！"_s, u"所选文件不能用于恢复：它不是本系统的数据文件。\n"_s + text);
    button(w, u"btnRestore"_s)->click();
    EXPECT_EQ(files->captions.last(), u"选择恢复文件"_s);
    // The open database with its five rows shows nothing was replaced, and the missing pre-restore
    // copy shows nothing was copied.
    ASSERT_TRUE(ctx.db().isOpen());
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_probe"_s).toLongLong(), 5);
    EXPECT_FALSE(QFileInfo::exists(folder + u'/' + kStamp + u"恢复前的备份.db"_s));
}

TEST_F(BackupWindow, BackupOntoTheDataFileIsRefusedAndAnExistingFileNeedsAYes)
{
    configure(folder);
    Tt_bfhf w(ctx);
    w.show();
    // Typing the data file's name (".db" is added) must not destroy it.
    const QString data = home.dataFile();
    // data.left(size - 3) drops the three characters of ".db"; the window adds the suffix back, so
    // both spellings name the live data file and both are refused with the full name in the
    // message.
    for (const QString &chosen : {data.left(data.size() - 3), data}) {
        files->answer(chosen);
        prompt->expect(Kind::Error,
                       u"错误！"_s,
                       u"不能备份到正在使用的数据文件上（这会毁掉数据），请另选一个文件名。\n"_s
                           + WithDataFileSuffix(chosen));
        button(w, u"btnBackup"_s)->click();
    }
    // Writing 20 more rows, then reopening and running an integrity check, shows the refused
    // attempts left the file whole: 5 + 20 = 25 rows.
    addRows(20);
    ctx.db().close();
    ctx.db().open(data);
    EXPECT_EQ(ctx.db().scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_probe"_s).toLongLong(), 25);

    // An existing file is replaced only after a yes.
    const QString dest = folder + u"/old"_s;
    {
        QFile f(dest + u".db"_s);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    files->answer(dest);
    // Answering No leaves the old bytes untouched.
    prompt->expect(Kind::Question,
                   u"提示"_s,
                   u"文件“%1”已经存在，要覆盖它吗？"_s.arg(dest + u".db"_s),
                   Prompt::Answer::No);
    button(w, u"btnBackup"_s)->click();
    EXPECT_EQ(test::ReadAll(dest + u".db"_s), QByteArray("keep me"));
    files->answer(dest);
    // This time the question takes the expectation's default answer; the success message that
    // follows shows the copy went ahead, holding all 25 rows.
    prompt->expect(
        Kind::Question, u"提示"_s, u"文件“%1”已经存在，要覆盖它吗？"_s.arg(dest + u".db"_s));
    prompt->expect(Kind::Info, u"提示！"_s, u"成功备份数据！"_s);
    button(w, u"btnBackup"_s)->click();
    EXPECT_EQ(ProbeRows(dest + u".db"_s), 25);
}

TEST_F(BackupWindow, ListsTheBackupsWithTheirCheckAndRestoresOneInOneClick)
{
    configure(folder);
    QDir().mkdir(folder);
    // An automatic backup dated 2024-04-30 09:00 holds the five baseline rows; the three added
    // next make the live file hold eight.
    const AutoBackupResult made =
        RunAutomaticBackup(home.dataFile(), folder, QDateTime(QDate(2024, 4, 30), QTime(9, 0)), 30);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    addRows(3);

    Tt_bfhf w(ctx);
    bool ended = false;
    // Records the program's end, which a successful restore triggers.
    w.setQuitHandler([&] {
        ended = true;
    });
    w.show();
    auto *list = w.findChild<QTableWidget *>(u"backupList"_s);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), u"2024-04-30 09:00:00"_s);
    EXPECT_EQ(list->item(0, 1)->text(), u"自动备份"_s);
    EXPECT_EQ(list->item(0, 3)->text(), u"通过"_s);
    // The newest good backup is a day and a half old: in red. The chosen backup's manifest shows.
    auto *age = w.findChild<QLabel *>(u"backupAge"_s);
    ASSERT_NE(age, nullptr);
    // From 2024-04-30 09:00 to the clock's 2024-05-01 18:30:05 is 33 h 30 min 5 s, shown in whole
    // hours: 33.
    EXPECT_EQ(age->text(), u"最近一次通过检查的备份: 33 小时前"_s);
    EXPECT_TRUE(age->styleSheet().contains(u"#c00000"_s));
    auto *manifest = w.findChild<QLabel *>(u"manifestView"_s);
    ASSERT_NE(manifest, nullptr);

    list->selectRow(0);
    EXPECT_TRUE(manifest->text().startsWith(u"清单：备份于 2024-04-30 09:00:00"_s))
        << manifest->text().toStdString();
    // The manifest lists rows per table; the fixture database has one user row.
    EXPECT_TRUE(manifest->text().contains(u"t_user_info 1"_s)) << manifest->text().toStdString();
    prompt->expect(Kind::Question,
                   u"提示"_s,
                   u"用 2024-04-30 09:00:00 的备份恢复数据吗？当前的数据文件会先另存一份。"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"系统恢复成功，请重新登录系统!"_s);
    // Armed before the click: the exit window is modal, and the click does not return until it
    // closes.
    ClickInNextModal(u"btnExit"_s);
    button(w, u"btnRestoreSelected"_s)->click();
    EXPECT_TRUE(ended);
    // The live file now holds the backup's five rows, and the copy taken first holds the eight it
    // had.
    EXPECT_EQ(ProbeRows(home.dataFile()), 5);
    EXPECT_EQ(ProbeRows(folder + u'/' + kStamp + u"恢复前的备份.db"_s), 8);
}

TEST_F(BackupWindow, RestoreReplacesTheDataFileThenTheProgramEnds)
{
    configure(folder);
    const QString saved = home.file(u"saved.db"_s);
    // A five-row copy made through the open connection; the three rows added after it tell the
    // restored file from the replaced one.
    BackupDataFile(ctx.db(), saved);
    addRows(3);

    Tt_bfhf w(ctx);
    bool ended = false;
    w.setQuitHandler([&] {
        ended = true;
    });
    w.show();
    files->answer(saved);
    prompt->expect(Kind::Info, u"提示"_s, u"系统恢复成功，请重新登录系统!"_s);
    ClickInNextModal(u"btnExit"_s); // "直接退出" in the exit window
    button(w, u"btnRestore"_s)->click();

    EXPECT_TRUE(ended);
    EXPECT_FALSE(ctx.db().isOpen());
    EXPECT_EQ(ProbeRows(home.dataFile()), 5);
    EXPECT_EQ(ProbeRows(folder + u'/' + kStamp + u"恢复前的备份.db"_s), 8);
    // The restored data's journal goes on with the restore's entry, naming the file.
    Db restored;
    restored.open(home.dataFile());
    // The newest journal row by seq belongs to the restore and names the chosen file without its
    // folder.
    Query entry(restored, u"select kind, object from t_journal order by seq desc limit 1"_s);
    ASSERT_TRUE(entry.first());
    EXPECT_EQ(entry.text(u"kind"_s), JournalKind::Restore);
    EXPECT_EQ(entry.text(u"object"_s), u"saved.db"_s);
}

// What the drill told the operator, whatever it was.
class RecordingPrompt : public Prompt
{
public:
    // Each message as its kind, a bar and its text; titles are dropped.
    QStringList shown;
    void info(QWidget *, const QString &, const QString &text) override
    {
        shown << u"info|"_s + text;
    }
    void warning(QWidget *, const QString &, const QString &text) override
    {
        shown << u"warning|"_s + text;
    }
    void error(QWidget *, const QString &, const QString &text) override
    {
        shown << u"error|"_s + text;
    }
    Answer question(QWidget *, const QString &, const QString &text, Buttons) override
    {
        shown << u"question|"_s + text;
        // Every question is answered No.
        return Answer::No;
    }
};

// "恢复演练" in the window: a good automatic backup passes and the data file stays as it was; a
// backup changed since fails with what was found.
TEST_F(BackupWindow, RestoreDrillPassesThenFindsATamperedBackup)
{
    configure(folder);
    QDir().mkdir(folder);
    const AutoBackupResult made = RunAutomaticBackup(home.dataFile(), folder, clock->now(), 30);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    auto recorder = std::make_unique<RecordingPrompt>();
    RecordingPrompt *shown = recorder.get();
    // Replacing the scripted prompt lets the test read whatever the drill reports, in order.
    ctx.setPrompt(std::move(recorder));

    Tt_bfhf w(ctx);
    w.show();
    auto *drill = w.findChild<QPushButton *>(u"btnDrill"_s);
    ASSERT_NE(drill, nullptr);
    EXPECT_TRUE(drill->isEnabled());
    drill->click();
    ASSERT_EQ(shown->shown.size(), 1);
    EXPECT_TRUE(shown->shown[0].startsWith(u"info|恢复演练通过"_s))
        << shown->shown[0].toStdString();
    EXPECT_TRUE(shown->shown[0].contains(u"用时"_s));
    EXPECT_EQ(ProbeRows(home.dataFile()), 5);
    // With MORVIQUE_SCREENSHOTS set, the window's picture is written there to be looked at.
    const QString shots = qEnvironmentVariable("MORVIQUE_SCREENSHOTS");
    if (!shots.isEmpty()) {
        auto *list = w.findChild<QTableWidget *>(u"backupList"_s);
        list->selectRow(0);
        w.grab().toImage().save(shots + u"/backup-window.png"_s);
    }

    {
        // Deleting the one user row inside the backup, over its own connection, leaves its
        // manifest claiming 1 row, which the drill then reports.
        Db backup;
        backup.open(made.path);
        backup.exec(u"delete from t_user_info"_s);
    }
    drill->click();
    ASSERT_EQ(shown->shown.size(), 2);
    EXPECT_TRUE(shown->shown[1].startsWith(u"warning|恢复演练未通过"_s))
        << shown->shown[1].toStdString();
    EXPECT_TRUE(shown->shown[1].contains(u"数据表 t_user_info 清单为 1 行，备份中为 0 行"_s))
        << shown->shown[1].toStdString();
}

TEST_F(BackupWindow, CompactionReportsSuccessOrFailure)
{
    configure(folder);
    Tt_bfhf w(ctx);
    w.show();
    prompt->expect(Kind::Info, u"成功！"_s, u"优化数据库完毕！"_s);
    button(w, u"btnCompact"_s)->click();
    // The pre-compaction copy is named from the clock like the other automatic copies.
    const QString before = folder + u'/' + kStamp + u"优化前的备份.db"_s;
    EXPECT_EQ(ProbeRows(before), 5);
    EXPECT_TRUE(ctx.db().isOpen());
    EXPECT_TRUE(w.isEnabled());
    // The window is re-enabled and the busy cursor removed once the work ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Another program writing to the file: nothing is replaced, the copy is still made.
    QFile::remove(before);
    Db other;
    other.open(home.dataFile());
    // A second connection holding a write lock makes the compaction fail after its copy is taken.
    other.exec(u"begin immediate"_s);
    prompt->expect(Kind::Error,
                   u"错误！"_s,
                   u"优化数据库失败！\n数据文件正被其它程序使用（可能是另一台收银机或另一个窗口），"
                   "请关闭其它程序后再试。"_s);
    button(w, u"btnCompact"_s)->click();
    // The lock is released only after the click returns.
    other.exec(u"rollback"_s);
    EXPECT_EQ(ProbeRows(before), 5);
    ASSERT_TRUE(ctx.db().isOpen());
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_probe"_s).toLongLong(), 5);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BackupWindow, ExitWindowBacksUpBeforeLeaving)
{
    configure(folder);
    QDir().mkdir(folder);
    // Registered by name so the context's window list can create it.
    RegisterWindow<Tt_tcxt>(ctx.windows(), u"Tt_tcxt"_s);
    auto w = ctx.windows().create(u"Tt_tcxt"_s, ctx, {}, nullptr);
    ASSERT_NE(w, nullptr);
    w->show();
    button(*w, u"btnBackupExit"_s)->click();
    // The backup runs without a dialog, named from the clock, and the window closes as accepted.
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(ProbeRows(folder + u'/' + kStamp + u".db"_s), 5);

    // Failure keeps the window open.
    ctx.config().setBackupFolder(home.file(u"missing/软件备份"_s));
    auto w2 = ctx.windows().create(u"Tt_tcxt"_s, ctx, {}, nullptr);
    w2->show();
    prompt->expect(Kind::Error, u"错误！"_s, u"备份数据失败，请重试！!"_s);
    button(*w2, u"btnBackupExit"_s)->click();
    EXPECT_TRUE(w2->isVisible());
    EXPECT_NE(w2->result(), QDialog::Accepted);
}

} // namespace
