/*
 * Drives Tt_main through login and operator changes, reminder loading, help boxes, the website
 * link, the about window and the initial-password question. MainSession adds member and schedule
 * rows to the data file so the reminder grids have something to show. Logins come from the
 * fixture's addLogin, whose callback's return value says whether someone was admitted, and
 * addWorkingLogin; startSession runs the login and then fills the window, returning false when the
 * program should end. Expected prompts are queued on prompt in the order they are raised, and
 * opened records each window the main window asked for.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "app/windows.h"
#include "core/buildversion.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "test_main_fixture.h"
#include "ui/app/f_gyxt.h"
#include "ui/app/f_login.h"
#include "ui/app/fmain.h"
#include "ui/context/helpboard.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;
// Shown both when no login window exists and when the reminders cannot be read after a login.
const QString kStartupError = u"软件启动错误,请重新打开试试,或联系开发商!"_s;

// Collects the display text of every column of one model row, so a whole row is compared at once.
QStringList Row(const QAbstractItemModel *m, int row)
{
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->index(row, c).data().toString();
    return out;
}

// Collects the horizontal header texts in column order.
QStringList Headers(const QAbstractItemModel *m)
{
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->headerData(c, Qt::Horizontal).toString();
    return out;
}

struct MainSession : test::MainFixture
{
    // Two birthdays within three days of 2026-03-09, one outside; one schedule entry today.
    void addReminderData()
    {
        // The data file is opened on ctx.db() before inserting, so the rows land in the file the
        // login later opens.
        Db &db = ctx.db();
        home.openData(db);
        // Each row holds level, card, name, sex, birth date, join date and note, bound in that
        // order to :a through :g; member ids run from 1.
        const char *members[][7] = {
            {"金卡", "A001", "王芳", "女", "1990-03-10 00:00:00", "2024-01-05 00:00:00", "VIP"},
            {"银卡", "A002", "李强", "男", "1985-03-09 00:00:00", "2025-06-01 00:00:00", ""},
            {"银卡", "A003", "赵敏", "女", "1992-03-20 00:00:00", "2025-06-01 00:00:00", ""},
        };
        int id = 0;
        for (const auto &m : members) {
            Query(db,
                  u"insert into t_member(memberid, hydj, card, member, sex, csrq, jdrq, bz) "
                  "values(:id, :a, :b, :c, :d, :e, :f, :g)"_s)
                .bind(u"id"_s, ++id)
                .bind(u"a"_s, QString::fromUtf8(m[0]))
                .bind(u"b"_s, QString::fromUtf8(m[1]))
                .bind(u"c"_s, QString::fromUtf8(m[2]))
                .bind(u"d"_s, QString::fromUtf8(m[3]))
                .bind(u"e"_s, QString::fromUtf8(m[4]))
                .bind(u"f"_s, QString::fromUtf8(m[5]))
                .bind(u"g"_s, QString::fromUtf8(m[6]))
                .exec();
        }
        // One schedule entry falls on the clock's day and one on the day after, so only the first
        // belongs among today's reminders.
        Query(db, u"insert into t_rc(txtime, bz) values('2026-03-09 09:30:00', '给王女士回电')"_s)
            .exec();
        Query(db, u"insert into t_rc(txtime, bz) values('2026-03-10 09:30:00', '明天的事')"_s)
            .exec();
    }
};

TEST_F(MainSession, FirstStartLogsInAndShowsTheReminders)
{
    addReminderData();
    // Closing the file leaves the login to reopen it, as at a real first start.
    ctx.db().close(); // the login opens the file
    // The caption shown before the product name comes from this ini key, written before the window
    // is built.
    ctx.config().ini().writeString(u"DATAZOLT"_s, u"POSBIAOTI"_s, u"丽人坊"_s);
    addWorkingLogin();
    // As the program starts: the menus and panels come with the login.
    Tt_main w(ctx, nullptr, Tt_main::Build::AtFirstLogin);
    // Built this way the window has no actions until startSession succeeds and creates the menus.
    EXPECT_TRUE(w.findChildren<QAction *>().isEmpty());
    ASSERT_TRUE(w.startSession());
    w.show();
    EXPECT_FALSE(w.findChildren<QAction *>().isEmpty());

    EXPECT_EQ(w.windowTitle(), u"丽人坊-Morvique会员管理系统"_s);
    // The working login admits user 1 as the administrator and points the last panel at the
    // fixture's data file.
    EXPECT_EQ(w.statusPanel(0)->text(), u"1"_s);
    EXPECT_EQ(w.statusPanel(1)->text(), u"操作员:系统管理员"_s);
    EXPECT_EQ(w.statusPanel(3)->text(), home.dataFile());
    EXPECT_TRUE(w.reminderPanel()->isVisible());
    EXPECT_TRUE(w.switchPanel()->isVisible());
    EXPECT_TRUE(w.findChild<QCheckBox *>(u"startupSwitch"_s)->isChecked());

    const QAbstractItemModel *schedule = w.scheduleGrid()->model();
    // The tester checks the model's consistency while it lives; const_cast is needed because it
    // takes a non-const model.
    QAbstractItemModelTester scheduleTester(const_cast<QAbstractItemModel *>(schedule));
    EXPECT_EQ(Headers(schedule), (QStringList{u"序号"_s, u"提醒时间"_s, u"日程安排"_s}));
    ASSERT_EQ(schedule->rowCount(), 1);
    // Only the entry on the current day is listed, numbered from 1.
    EXPECT_EQ(Row(schedule, 0), (QStringList{u"1"_s, u"2026-03-09 09:30:00"_s, u"给王女士回电"_s}));

    const QAbstractItemModel *birthdays = w.birthdayGrid()->model();
    QAbstractItemModelTester birthdayTester(const_cast<QAbstractItemModel *>(birthdays));
    EXPECT_EQ(Headers(birthdays),
              (QStringList{u"序号"_s,
                           u"等级"_s,
                           u"卡号"_s,
                           u"会员"_s,
                           u"性别"_s,
                           u"出生日期"_s,
                           u"建档日期"_s,
                           u"备注"_s}));
    // Two of the three members have birthdays within three days; the third, eleven days after the
    // clock's day, is left out.
    ASSERT_EQ(birthdays->rowCount(), 2);
    // The nearer birthday comes first, so the member born on the clock's day precedes the one born
    // the next day; the time part is cut from both dates.
    EXPECT_EQ(Row(birthdays, 0),
              (QStringList{u"1"_s,
                           u"银卡"_s,
                           u"A002"_s,
                           u"李强"_s,
                           u"男"_s,
                           u"1985-03-09"_s,
                           u"2025-06-01"_s,
                           u""_s}));
    EXPECT_EQ(Row(birthdays, 1).mid(0, 3), (QStringList{u"2"_s, u"金卡"_s, u"A001"_s}));
    // The first cell of the second row is centred.
    EXPECT_EQ(birthdays->index(1, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
    // The footer counts the listed birthday rows.
    EXPECT_EQ(w.birthdayFooter()->text(), u"记录:2"_s);
}

TEST_F(MainSession, ReminderSwitchOffHidesThePanelAndLoadsNothing)
{
    addReminderData();
    // With startup reminders off in the config, startSession loads neither grid even though the
    // data holds matching rows.
    ctx.config().setStartupReminders(false);
    addWorkingLogin();
    Tt_main w(ctx);
    ASSERT_TRUE(w.startSession());
    w.show();
    EXPECT_FALSE(w.reminderPanel()->isVisible());
    EXPECT_FALSE(w.switchPanel()->isVisible());
    EXPECT_FALSE(w.findChild<QCheckBox *>(u"startupSwitch"_s)->isChecked());
    EXPECT_EQ(w.scheduleGrid()->model()->rowCount(), 0);
    EXPECT_EQ(w.birthdayGrid()->model()->rowCount(), 0);
    // The footer still reports a count, here zero.
    EXPECT_EQ(w.birthdayFooter()->text(), u"记录:0"_s);
}

TEST_F(MainSession, LeavingTheFirstLoginEndsTheProgram)
{
    // A login that admits no one makes startSession return false, with only the login window in
    // opened.
    addLogin([] {
        return false;
    });
    Tt_main w(ctx);
    EXPECT_FALSE(w.startSession());
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(MainSession, StartupFailuresSaySo)
{
    // No login is registered, so startSession shows the startup error and returns false.
    Tt_main w(ctx);
    // No login window at all.
    prompt->expect(Kind::Info, u"提示"_s, kStartupError);
    EXPECT_FALSE(w.startSession());

    // Admitted, but the reminders cannot be read: the operator still gets the main window.
    addLogin([this] {
        // This login fills the session without opening a data file, so reading the reminders
        // fails; startSession shows the error yet returns true.
        ctx.session().userId = 1;
        ctx.session().userName = u"系统管理员"_s;
        return true; // without opening any data file
    });
    prompt->expect(Kind::Info, u"提示"_s, kStartupError);
    EXPECT_TRUE(w.startSession());
    // Checks that the scripted prompt has no expectation left, so both errors were raised.
    EXPECT_TRUE(prompt->done());
}

TEST_F(MainSession, QuitInTheLoginEndsTheProgramAtOnce)
{
    // At the first start: no session, so main() ends.
    addWindow(u"Tt_login"_s, Tt_login::QuitProgram);
    {
        // The login window answers QuitProgram; at the first start that makes startSession return
        // false, and the scope ends this window before the next part.
        Tt_main first(ctx);
        EXPECT_FALSE(first.startSession());
    }

    // At a change of operator: no exit question, no backup, the main window does not return.
    ctx.session() = Session{1, u"系统管理员"_s, home.dataFile()};
    home.openData(ctx.db());
    Tt_main w(ctx);
    // QuitProgram during changeOperator emits programEndRequested once and hides the window; no
    // exit question was queued, and done() confirms none was asked.
    QSignalSpy ending(&w, &Tt_main::programEndRequested);
    w.showSession();
    w.show();
    w.changeOperator();
    EXPECT_EQ(ending.count(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompt->done());
}

TEST_F(MainSession, ChangingTheOperatorReplacesOrKeepsTheSession)
{
    addReminderData();
    ctx.session() = Session{1, u"系统管理员"_s, home.dataFile()};
    // A second user exists so the later login can admit user 2.
    Query(ctx.db(), u"insert into t_user_info(userid, userbh, name) values(2, '2', '李四')"_s)
        .exec();
    const QString otherFile = home.file(u"other.db"_s);
    // A copy of the data file gives the half-finished login a different file to open.
    ASSERT_TRUE(QFile::copy(home.dataFile(), otherFile));

    // A login left half way (another file opened, nobody admitted) changes nothing.
    addLogin([&] {
        // The login opens the other file but admits nobody; changeOperator must then leave the
        // path, session and status bar as they were.
        ctx.db().open(otherFile);
        return false;
    });
    Tt_main w(ctx);
    w.showSession();
    w.show();
    // The report section is opened first, to show that navigation resets even when the login
    // fails.
    w.navigate(Tt_main::Section::Reports);
    w.changeOperator();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ctx.db().path(), home.dataFile());
    EXPECT_EQ(ctx.session().userId, 1);
    EXPECT_EQ(w.statusPanel(1)->text(), u"操作员:系统管理员"_s);
    EXPECT_FALSE(w.reportCentre()->isVisible()); // the navigation is reset all the same
    // The reminders are still read from the original file, giving the same two birthdays.
    EXPECT_EQ(w.birthdayFooter()->text(), u"记录:2"_s);

    // A login that admits user 2 replaces the session and updates panels 0 and 1.
    addWorkingLogin(2, u"李四"_s);
    w.changeOperator();
    EXPECT_EQ(w.statusPanel(0)->text(), u"2"_s);
    EXPECT_EQ(w.statusPanel(1)->text(), u"操作员:李四"_s);
}

TEST_F(MainSession, HelpBoxesShowOverTheHelpAreaAndGoAtLogin)
{
    addWorkingLogin();
    Tt_main w(ctx);
    // A fixed size gives the help area a real geometry to compare against.
    w.resize(1024, 700);
    w.show();
    // The main window itself serves as the context's help board.
    ASSERT_EQ(ctx.helpBoard(), static_cast<HelpBoard *>(&w));

    const QStringList captions = {u"用户维护"_s,
                                  u"权限设置"_s,
                                  u"系统初始"_s,
                                  u"POS销售(主要针对零售客户)"_s,
                                  u"POS零售退回(主要针对零售客户)"_s,
                                  u"满额促销"_s,
                                  u"钱箱款出入"_s,
                                  u"商品信息"_s,
                                  u"商品信息维护"_s,
                                  u"期初新增"_s,
                                  u"会员等级"_s,
                                  u"会员赠品(礼品)兑换"_s,
                                  u"会员跟踪"_s,
                                  u"客户维护"_s,
                                  u"单据目录"_s,
                                  u"POS零售日统计"_s,
                                  u"账户管理"_s};
    // For every caption the help box starts hidden, shows covering the help area, and hides again.
    for (const QString &caption : captions) {
        SCOPED_TRACE(caption.toStdString());
        QWidget *box = w.helpBox(caption);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isVisible());
        ctx.helpBoard()->showHelp(caption);
        EXPECT_TRUE(box->isVisible());
        // rect() starts at 0,0, so this holds only if the box is a child of the help area filling
        // it exactly.
        EXPECT_EQ(box->geometry(), w.helpArea()->rect());
        ctx.helpBoard()->hideHelp(caption);
        EXPECT_FALSE(box->isVisible());
    }
    ctx.helpBoard()->showHelp(u"没有这个"_s); // unknown captions are ignored

    ctx.helpBoard()->showHelp(u"会员跟踪"_s);
    // Starting a session hides any help box left showing.
    ASSERT_TRUE(w.startSession());
    EXPECT_FALSE(w.helpBox(u"会员跟踪"_s)->isVisible());
}

TEST_F(MainSession, TheWebsiteLinkLightsUpAndOpensTheSite)
{
    // The launcher is handed to ctx after the window is built; the reference keeps access to the
    // URLs it records.
    auto launcherOwner = std::make_unique<test::RecordingLauncher>();
    test::RecordingLauncher &launcher = *launcherOwner;
    Tt_main w(ctx);
    ctx.setLauncher(std::move(launcherOwner));
    w.show();
    auto *link = w.findChild<QLabel *>(u"websiteLink"_s);
    ASSERT_NE(link, nullptr);
    const auto colour = [link] {
        return link->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(colour(), QColor(Qt::black));
    // Enter and Leave events are sent directly, so no real mouse movement is needed; the text
    // turns blue on enter and back to black on leave.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(link, &enter);
    EXPECT_EQ(colour(), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_EQ(colour(), QColor(Qt::black));
    QTest::mouseClick(link, Qt::LeftButton);
    // One click passes exactly one URL to the launcher.
    EXPECT_EQ(launcher.urls, (QList<QUrl>{QUrl(u"https://www.morvique.cn"_s)}));
}

TEST_F(MainSession, AboutWindow)
{
    // The three digits of the code become dotted version parts: 150 gives Ver1.5.0.
    EXPECT_EQ(Tt_gyxt::versionFromCode(u"150"_s), u"Ver1.5.0"_s);
    WindowRegistry shipped;
    // The registry filled by RegisterWindows creates the about window by name, with no opening
    // data and no parent.
    RegisterWindows(shipped);
    std::unique_ptr<QDialog> about = shipped.create(u"Tt_gyxt"_s, ctx, {}, nullptr);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), u"Morvique会员管理系统 Ver1.5.0"_s);
    // The build's own version on its own line, and where the data is.
    EXPECT_EQ(about->findChild<QLabel *>(u"buildLabel"_s)->text(),
              u"构建版本: "_s + BuildVersion());
    // The home folder is shown with the platform's native separators.
    EXPECT_EQ(about->findChild<QLabel *>(u"homeLabel"_s)->text(),
              u"数据文件夹: "_s + QDir::toNativeSeparators(AppPaths::home()));
    about->show();
    auto *ok = about->findChild<QPushButton *>(u"btn1"_s);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), u"确定"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
    // The OK button closes the dialog as accepted.
    EXPECT_EQ(about->result(), QDialog::Accepted);
}

} // namespace

namespace {

TEST_F(MainSession, InitialPasswordAsksForANewOneOncePerLogin)
{
    // Tt_mm is registered so the change-password window can be opened.
    addWindow(u"Tt_mm"_s);
    // Every run of this login sets initialPassword, so each startSession asks again.
    addLogin([this] {
        home.openData(ctx.db());
        ctx.session().userId = 1;
        ctx.session().userName = u"系统管理员"_s;
        ctx.session().dataPath = home.dataFile();
        ctx.session().initialPassword = true;
        return true;
    });
    const QString notice = u"您还在使用初始密码，任何人都能以您的身份登录。\n"
                           "为了数据安全，请现在修改密码。（选“否”本次登录暂不修改）"_s;
    Tt_main w(ctx);
    // Answering No puts the change off: only the login window was opened.
    prompt->expect(Kind::Question, u"提示"_s, notice, Prompt::Answer::No);
    ASSERT_TRUE(w.startSession());
    EXPECT_EQ(opened.size(), 1); // the login only: put off

    // This expectation gives no answer, and the change window then opens, so opened grows by the
    // login and Tt_mm to three.
    prompt->expect(Kind::Question, u"提示"_s, notice);
    ASSERT_TRUE(w.startSession());
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.last().name, u"Tt_mm"_s);
}

} // namespace
