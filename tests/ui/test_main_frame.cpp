/*
 * Exercises the main window Tt_main against the shared MainFixture context: its caption and status
 * panels, the backup-age panel, the toolbar icons, the Qt translations, the navigation sections
 * and the close path. Each test builds a fresh Tt_main from ctx, so whatever session, config or
 * scripted answers the fixture holds before construction decides what the window shows. The close
 * tests queue the answer to the exit question on prompt before closing, then read the fixture's
 * opened list to see which windows the main window asked for.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTranslator>

#include "core/admin/autobackup.h"
#include "test_main_fixture.h"
#include "ui/app/fmain.h"
#include "ui/app/qttranslations.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/backupagelabel.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using test::MainFixture;

TEST_F(MainFixture, CaptionAndStatusBar)
{
    // The session is set before the window is built; showSession then copies its id, operator name
    // and data path into status panels 0, 1 and 3.
    ctx.session() = Session{7, u"张三"_s, u"/srv/shop/data.db"_s};
    Tt_main w(ctx);
    EXPECT_EQ(w.windowTitle(), u"您的单位名称-Morvique会员管理系统"_s);
    w.showSession();
    EXPECT_EQ(w.statusPanel(0)->text(), u"7"_s);
    EXPECT_EQ(w.statusPanel(1)->text(), u"操作员:张三"_s);
    // The expected time is a fixed value, so this panel must be fed by ctx's clock rather than the
    // wall clock.
    EXPECT_EQ(w.statusPanel(2)->text(), u"2026-03-09 14:05:07"_s);
    EXPECT_EQ(w.statusPanel(3)->text(), u"/srv/shop/data.db"_s);
}

// The status bar tells how old the newest good backup is: none yet, in red; a fresh one plainly.
TEST_F(MainFixture, StatusBarShowsTheAgeOfTheNewestGoodBackup)
{
    // The data file is opened and the backup folder set before the window exists, so the first
    // showSession finds no backup and shows the "none" text with the stale flag set.
    home.openData(ctx.db());
    const QString folder = home.file(u"backups"_s);
    ctx.config().setBackupFolder(folder);
    Tt_main w(ctx);
    w.showSession();
    BackupAgeLabel *age = w.backupAgePanel();
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(age->text(), u"最近一次通过检查的备份: 无"_s);
    EXPECT_TRUE(age->stale());

    // The backup is stamped 2*3600+5 = 7205 seconds before the clock's now; the label below shows
    // that as 2 hours, the extra five seconds not changing the count.
    const AutoBackupResult made = RunAutomaticBackup(ctx.db().path(),
                                                     folder,
                                                     ctx.clock().now().addSecs(-2 * 3600 - 5),
                                                     5,
                                                     AutoBackupPace::Straight);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    // The test asks the panel to read the backup folder again before checking it.
    w.refreshBackupAge();
    EXPECT_EQ(age->text(), u"最近一次通过检查的备份: 2 小时前"_s);
    EXPECT_FALSE(age->stale());
    // A fresh backup leaves the label with no style sheet at all, so the look of the stale state
    // is cleared rather than overridden.
    EXPECT_TRUE(age->styleSheet().isEmpty());
}

TEST_F(MainFixture, ToolBarIconsAreDrawnAndEachItsOwn)
{
    Tt_main w(ctx);
    QList<QImage> icons;
    // Each of the six toolbar captions is looked up as an action named "tool:" plus the caption.
    for (const QString &caption :
         {u"登录"_s, u"口令"_s, u"新增会员"_s, u"新增收费项目"_s, u"顾客POS消费"_s, u"退出"_s}) {
        QAction *a = w.action(u"tool:"_s + caption);
        ASSERT_NE(a, nullptr) << caption.toStdString();
        // At 32x32 = 1024 pixels, at least 151 of them must be more than half opaque, so a blank
        // or nearly blank icon fails.
        const QImage image = a->icon().pixmap(32, 32).toImage();
        ASSERT_FALSE(image.isNull()) << caption.toStdString();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(painted, 150) << caption.toStdString();
        // QImage compares pixel data, and icons keeps every image seen so far, so two actions
        // sharing one drawing fail here.
        EXPECT_FALSE(icons.contains(image)) << caption.toStdString();
        icons << image;
    }
}

TEST(QtTexts, ButtonsAndDialogsSpeakChinese)
{
    // Installs Qt's translators on the running application; the guard removes and deletes every
    // QTranslator child of the application when the test ends, so later tests see untranslated Qt
    // texts again.
    ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance()));
    const auto cleanUp = qScopeGuard([] {
        for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    });
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                         | QDialogButtonBox::No);
    const auto text = [&](QDialogButtonBox::StandardButton b) {
        // Mnemonic ampersands are stripped before comparing; Yes and No are checked only by
        // prefix, leaving room for text after the word.
        return box.button(b)->text().remove(u'&');
    };
    EXPECT_EQ(text(QDialogButtonBox::Ok), u"确定"_s);
    EXPECT_EQ(text(QDialogButtonBox::Cancel), u"取消"_s);
    EXPECT_TRUE(text(QDialogButtonBox::Yes).startsWith(u"是"_s))
        << text(QDialogButtonBox::Yes).toStdString();
    EXPECT_TRUE(text(QDialogButtonBox::No).startsWith(u"否"_s))
        << text(QDialogButtonBox::No).toStdString();
    // The backup and restore dialogs.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), u"Look in:"_s);
    // Only checks that the file dialog strings differ from their English source, not what they are
    // translated to.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), u"File &name:"_s);
}

TEST_F(MainFixture, NavigationShowsItsButtonsOnly)
{
    Tt_main w(ctx);
    // The window must be shown for isVisible to report true on its children.
    w.show();
    // After a login: the fixed buttons and the reminders only.
    EXPECT_TRUE(w.button(u"收费项目"_s)->isVisible());
    EXPECT_FALSE(w.button(u"顾客消费"_s)->isVisible());
    EXPECT_FALSE(w.queryList()->isVisible());
    EXPECT_TRUE(w.reminderPanel()->isVisible());

    // Section buttons carry leading spaces and some report buttons trailing ones; button() is
    // looked up by the exact caption, padding included.
    QTest::mouseClick(w.button(u"   销售业务"_s), Qt::LeftButton);
    EXPECT_TRUE(w.button(u"顾客消费"_s)->isVisible());
    EXPECT_FALSE(w.button(u"基础设置"_s)->isVisible());
    EXPECT_TRUE(w.button(u"收银员零售汇总  "_s)->isVisible());
    EXPECT_FALSE(w.reminderPanel()->isVisible());

    QTest::mouseClick(w.button(u"   会员管理"_s), Qt::LeftButton);
    EXPECT_TRUE(w.button(u"会员跟踪"_s)->isVisible());
    EXPECT_FALSE(w.button(u"顾客消费"_s)->isVisible());
    EXPECT_TRUE(w.button(u"单据明细        "_s)->isVisible());
    EXPECT_FALSE(w.button(u"商品零售排行    "_s)->isVisible());

    QTest::mouseClick(w.button(u"   系统管理"_s), Qt::LeftButton);
    EXPECT_TRUE(w.button(u"更换操作员"_s)->isVisible());
    EXPECT_FALSE(w.queryList()->isVisible());

    QTest::mouseClick(w.button(u"   报表中心"_s), Qt::LeftButton);
    EXPECT_TRUE(w.reportCentre()->isVisible());
    EXPECT_FALSE(w.button(u"更换操作员"_s)->isVisible());
    EXPECT_TRUE(w.button(u"收费项目"_s)->isVisible()); // the fixed buttons stay

    // resetNavigation returns to the state after a login: the report centre hides and the
    // reminders come back.
    w.resetNavigation();
    EXPECT_FALSE(w.reportCentre()->isVisible());
    EXPECT_TRUE(w.reminderPanel()->isVisible());
}

TEST_F(MainFixture, ReminderSwitchIsStoredAndAppliesAtTheNextReset)
{
    Tt_main w(ctx);
    w.show();
    // The switch is found by object name and starts checked here; clicking it writes the new value
    // to the config at once.
    auto *sw = w.findChild<QCheckBox *>(u"startupSwitch"_s);
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->isChecked());
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_FALSE(ctx.config().startupReminders());
    EXPECT_TRUE(w.reminderPanel()->isVisible()); // not at once
    w.resetNavigation();
    EXPECT_FALSE(w.reminderPanel()->isVisible());
    EXPECT_FALSE(w.switchPanel()->isVisible());
}

TEST_F(MainFixture, ClosingAsksFirstThenOpensTheExitWindow)
{
    // Registers a window named Tt_tcxt so a confirmed close has an exit window to open; each
    // opening is appended to opened.
    addWindow(u"Tt_tcxt"_s);
    Tt_main w(ctx);
    w.show();
    prompt->expect(test::ScriptedPrompt::Kind::Question,
                   u"退出软件"_s,
                   u"您确认退出本软件吗?"_s,
                   Prompt::Answer::No);
    // The answer No cancels the close: the window stays visible and no exit window opens.
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(opened.isEmpty());
    // The menu action and the toolbar action both raise the same question; each Yes hides the
    // window and opens the exit window once.
    for (const QString &control : {u"退出系统"_s, u"tool:退出"_s}) {
        w.show();
        prompt->expect(test::ScriptedPrompt::Kind::Question,
                       u"退出软件"_s,
                       u"您确认退出本软件吗?"_s,
                       Prompt::Answer::Yes);
        w.action(control)->trigger();
        EXPECT_FALSE(w.isVisible());
        ASSERT_FALSE(opened.isEmpty());
        // takeLast empties opened again, so the next round starts with nothing recorded.
        EXPECT_EQ(opened.takeLast().name, u"Tt_tcxt"_s);
    }
}

TEST_F(MainFixture, ClosesWithoutAnExitWindowWhenNoneIsInstalled)
{
    // With no exit window registered, a confirmed close still hides the main window.
    Tt_main w(ctx);
    w.show();
    prompt->expect(test::ScriptedPrompt::Kind::Question,
                   u"退出软件"_s,
                   u"您确认退出本软件吗?"_s,
                   Prompt::Answer::Yes);
    w.close();
    EXPECT_FALSE(w.isVisible());
}

} // namespace
