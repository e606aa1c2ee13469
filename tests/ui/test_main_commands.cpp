/*
 * Checks that the main window's command table and its controls match a hand-written list of window
 * commands, and that each control checks the operator's right before opening its window.
 * ExpectedCommands gives each command's control keys, right, refusal text, target window and
 * opening mode. ControlKey turns a table control into the same "M:/T:/B:" key so the two sets
 * compare directly, and Trigger resolves a key to an action or button on Tt_main and fires it.
 * MainCommands logs in user 2 with no rights, and grant adds them one at a time. Further tests
 * cover the administrator, unregistered windows, changing operator and desktop launches.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QSet>

#include "core/data/db.h"
#include "test_main_fixture.h"
#include "ui/app/fmain.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;

// The two endings used by refusal messages differ by one character; each row appends the one its
// command must show, so a row that uses the wrong ending fails the exact-text prompt check.
const QString kP1 = u"]权限，请联系系统管理赋予权限"_s;
const QString kP2 = u"]权限，请联系系统管理员赋予权限"_s;

// Every command that opens a window, written out on its own so that a slip in the command table
// shows up here. Controls: "M:" menu item, "T:" tool button, "B:" button (exact caption).
struct Expected
{
    // Keys carry a prefix that tells Trigger where to look, and captions must match exactly,
    // trailing blanks included, since one command can have buttons whose captions differ only in
    // padding.
    QStringList controls;
    QString right; // empty: opens without a test
    // Exact text of the info prompt each control must show while the right is missing; it is empty
    // exactly when right is empty.
    QString refusal;
    // Registry name that addWindow records when the window is opened, so it identifies which
    // window a control reached.
    QString target;
    // Must equal the mode carried by the WindowOpening the window is opened with, as recorded in
    // Opened::mode.
    int mode;
};

// Built once on first call and returned by reference, so every test walks the same rows. Several
// rows share one right (the two backup-related menu items use the backup right), which is why the
// per-row test clears rights first.
const QList<Expected> &ExpectedCommands()
{
    static const QList<Expected> rows = {
        {{u"M:修改密码"_s, u"T:口令"_s, u"B:修改口令"_s}, {}, {}, u"Tt_mm"_s, 0},
        {{u"M:收费项目"_s, u"B:收费项目"_s},
         u"收费项目"_s,
         u"您没有[收费项目"_s + kP1,
         u"Tt_goods_info"_s,
         2},
        {{u"M:用户管理"_s, u"B:员工管理"_s},
         u"用户维护"_s,
         u"您没有[用户管理"_s + kP1,
         u"Tt_user_info"_s,
         2},
        {{u"M:权限管理"_s}, u"权限管理"_s, u"您没有[权限管理"_s + kP1, u"Tt_user_qx"_s, 0},
        {{u"M:基础设置"_s, u"B:基础设置"_s},
         u"基础设置"_s,
         u"您没有[基础设置"_s + kP1,
         u"Tt_jcsz"_s,
         0},
        {{u"M:备份恢复"_s, u"B:备份恢复"_s},
         u"备份恢复"_s,
         u"您没有[备份恢复"_s + kP1,
         u"Tt_bfhf"_s,
         0},
        {{u"M:数据迁移"_s}, u"备份恢复"_s, u"您没有[备份恢复"_s + kP1, u"Tt_sjqy"_s, 0},
        {{u"M:校验营业日志"_s}, u"备份恢复"_s, u"您没有[备份恢复"_s + kP1, u"Tt_rzjy"_s, 0},
        {{u"M:营业审计"_s}, u"营业审计"_s, u"您没有[营业审计"_s + kP1, u"Tt_yysj"_s, 1},
        {{u"M:数据初始化"_s, u"B:数据初始化"_s},
         u"数据初始化"_s,
         u"您没有[数据初始化"_s + kP1,
         u"Tt_csh"_s,
         0},
        {{u"M:会员管理"_s, u"B:会员管理"_s, u"B:会员管理 "_s},
         u"会员管理"_s,
         u"您没有[会员管理"_s + kP1,
         u"Tt_member"_s,
         1},
        {{u"M:会员跟踪"_s, u"B:会员跟踪"_s},
         u"会员跟踪"_s,
         u"您没有[会员跟踪"_s + kP2,
         u"Tt_member_gz"_s,
         3},
        {{u"M:会员消费汇总"_s, u"B:会员排行"_s},
         u"会员消费汇总"_s,
         u"您没有[会员消费汇总"_s + kP2,
         u"Tt_member_xs_hz"_s,
         1},
        {{u"M:会员消费明细"_s, u"B:会员明细"_s},
         u"会员消费明细"_s,
         u"您没有[会员消费明细"_s + kP2,
         u"Tt_member_xs_detail"_s,
         1},
        {{u"M:顾客消费"_s, u"T:顾客POS消费"_s, u"B:顾客消费"_s},
         u"顾客消费"_s,
         u"您没有[顾客消费"_s + kP1,
         u"Tt_sale"_s,
         0},
        {{u"M:销售退回"_s, u"B:销售退回"_s},
         u"销售退回"_s,
         u"您没有[销售退回"_s + kP2,
         u"Tt_sale_ls_th"_s,
         1},
        {{u"M:POS钱箱款出入"_s}, u"钱箱款出入"_s, u"您没有[钱箱款出入"_s + kP2, u"Tt_qxjb"_s, 0},
        {{u"M:顾客消费日统计"_s, u"B:顾客消费日汇总  "_s, u"B:[零售日汇总]    "_s},
         u"顾客消费日统计"_s,
         u"您没有[顾客消费日统计"_s + kP2,
         u"Tt_rxs_ls_detail"_s,
         0},
        {{u"M:收银日汇总"_s, u"B:[收银日汇总]    "_s},
         u"收银日汇总"_s,
         u"您没有[收银日汇总"_s + kP2,
         u"Tt_sy_rhz"_s,
         0},
        {{u"M:收银员收银汇总"_s, u"B:[收银员收银汇总]"_s},
         u"收银员收银汇总"_s,
         u"您没有[收银员收银汇总"_s + kP2,
         u"Tt_syy_hz"_s,
         0},
        {{u"M:单据目录"_s, u"B:单据目录        "_s, u"B:[单据目录]      "_s},
         u"单据目录"_s,
         u"您没有[单据目录]权限，请联系系统管理赋予权限"_s,
         u"Tt_store_info"_s,
         1},
        {{u"M:单据明细"_s, u"B:单据明细        "_s, u"B:[单据明细]      "_s},
         u"单据明细"_s,
         u"您没有[单据明细"_s + kP1,
         u"Tt_bill_detail"_s,
         1},
        {{u"M:零售汇总排行"_s, u"B:商品零售排行    "_s, u"B:[商品零售排行]  "_s},
         u"零售汇总排行"_s,
         u"您没有[零售汇总排行"_s + kP2,
         u"Tt_sale_ls_hz"_s,
         0},
        {{u"M:零售出库明细"_s, u"B:商品零售明细    "_s, u"B:[商品零售明细]  "_s},
         u"零售出库明细"_s,
         u"您没有[零售出库明细"_s + kP2,
         u"Tt_sale_ls_detail"_s,
         1},
        {{u"M:导购员零售汇总"_s, u"B:导购员零售汇总  "_s, u"B:[导购员零售汇总]"_s},
         u"导购员零售汇总"_s,
         u"您没有[导购员零售汇总"_s + kP2,
         u"Tt_cx_detail"_s,
         0},
        {{u"M:预约簿"_s, u"B:预约簿"_s}, u"预约簿"_s, u"您没有[预约簿"_s + kP2, u"Tt_yyb"_s, 0},
        {{u"M:员工业绩"_s}, u"预约簿"_s, u"您没有[员工业绩"_s + kP2, u"Tt_yg_yj"_s, 0},
        {{u"M:收银员零售汇总"_s, u"B:收银员零售汇总  "_s, u"B:[收银员零售汇总]"_s},
         u"收银员零售汇总"_s,
         u"您没有[收银员零售汇总"_s + kP2,
         u"Tt_sy_detail"_s,
         0},
        {{u"M:客户管理"_s, u"B:客户管理"_s},
         u"客户管理"_s,
         u"您没有[客户管理"_s + kP1,
         u"Tt_company_info"_s,
         2},
        {{u"M:账户管理"_s}, u"账户管理"_s, u"您没有[账户管理"_s + kP1, u"Tt_yh_detail"_s, 1},
        {{u"M:收支一览表"_s, u"B:[收支一览]      "_s},
         u"收支一览表"_s,
         u"您没有[收支一览表"_s + kP1,
         u"Tt_sz_detail"_s,
         1},
        {{u"M:银行存取"_s}, u"银行存取"_s, u"您没有[银行存取"_s + kP1, u"Tt_yh_cq"_s, 0},
        {{u"M:对外借入"_s}, u"对外借入"_s, u"您没有[对外借入"_s + kP1, u"Tt_dwjr"_s, 0},
        {{u"M:对外借出"_s}, u"对外借出"_s, u"您没有[对外借出"_s + kP1, u"Tt_dwjc"_s, 0},
        {{u"M:其它收入"_s}, u"其它收入"_s, u"您没有[其它收入"_s + kP1, u"Tt_qtsr"_s, 0},
        {{u"M:其它支出"_s}, u"其它支出"_s, u"您没有[其它支出"_s + kP1, u"Tt_qtzc"_s, 0},
        {{u"T:新增会员"_s, u"B:新增会员"_s}, {}, {}, u"Tt_member_wh"_s, 3},
        {{u"T:新增收费项目"_s, u"B:新增项目"_s}, {}, {}, u"Tt_goods_wh"_s, 4},
        {{u"M:关于系统"_s}, {}, {}, u"Tt_gyxt"_s, 0},
    };
    return rows;
}

// Menu controls get "M:", tool controls "T:", any other kind "B:", then the caption unchanged; a
// tool control captioned "口令" becomes "T:口令", matching the first row.
QString ControlKey(const CommandControl &c)
{
    const QString prefix = c.kind == ControlKind::Menu   ? u"M:"_s
                           : c.kind == ControlKind::Tool ? u"T:"_s
                                                         : u"B:"_s;
    return prefix + c.caption;
}

// Clicks a control the way the operator would; a disabled one does nothing.
void Trigger(Tt_main &w, const QString &key)
{
    // Strips the two-character prefix; tool actions are looked up as "tool:" plus caption, so a
    // menu item and a tool button with the same caption stay distinct.
    const QString caption = key.mid(2);
    if (key.startsWith(u"M:"_s)) {
        QAction *a = w.action(caption);
        // ASSERT_NE inside a void helper returns only from Trigger, so a missing control is
        // reported but the calling test carries on.
        ASSERT_NE(a, nullptr) << key.toStdString();
        a->trigger();
    } else if (key.startsWith(u"T:"_s)) {
        QAction *a = w.action(u"tool:"_s + caption);
        ASSERT_NE(a, nullptr) << key.toStdString();
        a->trigger();
    } else {
        QPushButton *b = w.button(caption);
        ASSERT_NE(b, nullptr) << key.toStdString();
        b->click();
    }
}

struct MainCommands : test::MainFixture
{
    void SetUp() override
    {
        test::MainFixture::SetUp();
        // The data file must be open on the context database before the insert so the user row
        // lands in it.
        home.openData(ctx.db());
        Query(ctx.db(), u"insert into t_user_info(userid, userbh, name) values(2, '2', '李四')"_s)
            .exec();
        // Logs in as user 2 without going through a login window; grant writes rights for that
        // same id.
        ctx.session() = Session{2, u"李四"_s, home.dataFile()};
    }
    void grant(const QString &right)
    {
        // One row per call; granting the same right twice adds a second row.
        Query(ctx.db(), u"insert into t_user_qx(userid, qxmc) values(2, :a)"_s)
            .bind(u"a"_s, right)
            .exec();
    }
};

// Compares "target|key" strings, so a control moved to another target or a changed caption appears
// in one of the differences; only OpenWindow commands count.
TEST_F(MainCommands, TheTableHoldsExactlyTheseWindowCommands)
{
    QSet<QString> expected;
    for (const Expected &e : ExpectedCommands()) {
        for (const QString &c : e.controls)
            expected << e.target + u'|' + c;
    }
    QSet<QString> actual;
    for (const Command &command : Commands()) {
        if (command.action != CommandAction::OpenWindow)
            continue;
        for (const CommandControl &c : command.controls)
            actual << command.target + u'|' + ControlKey(c);
    }
    const auto listed = [](const QSet<QString> &set) {
        QStringList l = set.values();
        l.sort();
        // Sorting makes the message stable, and an empty difference prints as "", which is what
        // the expectations require.
        return l.join(u", "_s).toStdString();
    };
    EXPECT_EQ(listed(actual - expected), "") << "in the table but not expected";
    EXPECT_EQ(listed(expected - actual), "") << "expected but not in the table";
}

// Every target is registered first, because controls of unregistered windows stay disabled and
// would never prompt or open.
TEST_F(MainCommands, EveryControlRefusesWithoutTheRightAndOpensWithIt)
{
    for (const Expected &e : ExpectedCommands())
        addWindow(e.target);
    Tt_main w(ctx);

    for (const Expected &e : ExpectedCommands()) {
        SCOPED_TRACE(e.target.toStdString());
        // Each command starts from no rights: several share one.
        ctx.db().exec(u"delete from t_user_qx where userid=2"_s);
        if (!e.right.isEmpty()) {
            for (const QString &c : e.controls) {
                // One queued refusal per control; prompt->done() afterwards confirms each was
                // shown, and opened must still be empty before the right is granted.
                prompt->expect(Kind::Info, u"提示"_s, e.refusal);
                Trigger(w, c);
            }
            EXPECT_TRUE(prompt->done());
            EXPECT_TRUE(opened.isEmpty());
            grant(e.right);
        }
        // With the right (or without any to test) every control opens the window, no message.
        for (const QString &c : e.controls) {
            Trigger(w, c);
            // takeFirst empties opened after each control, so the size check of 1 holds control by
            // control.
            ASSERT_EQ(opened.size(), 1) << c.toStdString();
            EXPECT_EQ(opened.takeFirst(), (Opened{e.target, e.mode})) << c.toStdString();
        }
    }
}

// The administrator is recognised by user name alone and opens only the rights editor without a
// grant; other commands are still refused, and other users are refused the rights editor.
TEST_F(MainCommands, TheAdministratorNeedsNoRightForTheRightsEditorOnly)
{
    addWindow(u"Tt_user_qx"_s);
    addWindow(u"Tt_store_info"_s);
    ctx.session().userName = u"系统管理员"_s; // by name, without any right in the table
    Tt_main w(ctx);

    Trigger(w, u"M:权限管理"_s);
    EXPECT_EQ(opened, (QList<Opened>{{u"Tt_user_qx"_s, 0}}));

    prompt->expect(Kind::Info, u"提示"_s, u"您没有[单据目录]权限，请联系系统管理赋予权限"_s);
    Trigger(w, u"M:单据目录"_s);
    // Still 1: the entry is the rights editor from before, the refused command added nothing.
    EXPECT_EQ(opened.size(), 1);

    // Anyone else still needs it.
    ctx.session().userName = u"李四"_s;
    prompt->expect(Kind::Info, u"提示"_s, u"您没有[权限管理]权限，请联系系统管理赋予权限"_s);
    Trigger(w, u"M:权限管理"_s);
    EXPECT_EQ(opened.size(), 1);
}

// Only a login is registered, so every listed control is disabled and carries kUnavailableTip;
// triggering a disabled QAction or clicking a disabled button has no effect, so nothing is
// prompted or opened.
TEST_F(MainCommands, CommandsWithoutTheirWindowAreUnavailableUntilItIsRegistered)
{
    addWorkingLogin(2, u"李四"_s);
    Tt_main w(ctx);
    for (const Expected &e : ExpectedCommands()) {
        for (const QString &c : e.controls) {
            SCOPED_TRACE(c.toStdString());
            // Actions and buttons have different types but both expose enabled and toolTip as
            // properties, so one lookup path serves all three control kinds.
            QObject *o = c.startsWith(u"B:"_s)
                             ? static_cast<QObject *>(w.button(c.mid(2)))
                             : w.action(c.startsWith(u"T:"_s) ? u"tool:"_s + c.mid(2) : c.mid(2));
            ASSERT_NE(o, nullptr);
            EXPECT_FALSE(o->property("enabled").toBool());
            EXPECT_EQ(o->property("toolTip").toString(), kUnavailableTip);
            Trigger(w, c); // nothing happens: no message, no window
        }
    }
    EXPECT_TRUE(opened.isEmpty());

    // Registration is read again at every login.
    addWindow(u"Tt_store_info"_s);
    ASSERT_TRUE(w.startSession());
    // startSession opens the login window, which appends to opened; clearing leaves only what the
    // command opens.
    opened.clear();
    EXPECT_TRUE(w.button(u"[单据目录]      "_s)->isEnabled());
    EXPECT_TRUE(w.button(u"[单据目录]      "_s)->toolTip().isEmpty());
    // Only Tt_store_info was registered, so the detail button stays disabled after the new login.
    EXPECT_FALSE(w.button(u"[单据明细]      "_s)->isEnabled());
    grant(u"单据目录"_s);
    Trigger(w, u"B:[单据目录]      "_s);
    EXPECT_EQ(opened, (QList<Opened>{{u"Tt_store_info"_s, 1}}));
}

// The login body always rejects. From the tool, No opens nothing and Yes opens the login; the
// button asks a different question; the menu item opens it without asking, giving three login
// records, and the main window stays visible throughout.
TEST_F(MainCommands, ChangingTheOperatorAsksFromTheToolAndTheButtonOnly)
{
    addLogin([] {
        return false;
    });
    Tt_main w(ctx);
    w.show();

    prompt->expect(Kind::Question, u"提示"_s, u"确定注销码？"_s, Prompt::Answer::No);
    Trigger(w, u"T:登录"_s);
    EXPECT_TRUE(opened.isEmpty());

    prompt->expect(Kind::Question, u"提示"_s, u"确定注销码？"_s, Prompt::Answer::Yes);
    Trigger(w, u"T:登录"_s);
    prompt->expect(Kind::Question, u"提示"_s, u"确定更换操作员码？"_s, Prompt::Answer::Yes);
    Trigger(w, u"B:更换操作员"_s);
    Trigger(w, u"M:用户登录"_s);
    EXPECT_EQ(opened.size(), 3);
    for (const Opened &o : std::as_const(opened))
        EXPECT_EQ(o.name, u"Tt_login"_s);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainCommands, CalculatorNotepadAndWebPages)
{
    // The launcher is moved into the context after the window is built; the kept reference stays
    // usable because the context then owns the object.
    auto launcherOwner = std::make_unique<test::RecordingLauncher>();
    test::RecordingLauncher &launcher = *launcherOwner;
    Tt_main w(ctx);
    ctx.setLauncher(std::move(launcherOwner));

    launcher.installed = {u"galculator"_s, u"kcalc"_s, u"xdg-open"_s};
    Trigger(w, u"M:计算器"_s); // the first of the preference list that is there
    // kcalc is started although galculator is also installed and listed first, so the choice
    // follows the main window's own order, not the order in installed.
    EXPECT_EQ(launcher.started, (QStringList{u"/usr/bin/kcalc"_s}));

    // No editor: a new empty text file in the home folder, opened by the desktop.
    const QByteArray oldHome = qgetenv("HOME");
    // HOME points at the test folder so new text files land there; the second trigger gets the
    // "(2)" name because the first file already exists. HOME is restored before any assertion can
    // return.
    qputenv("HOME", home.path().toLocal8Bit());
    Trigger(w, u"M:记事本"_s);
    Trigger(w, u"M:记事本"_s);
    qputenv("HOME", oldHome);
    // mid(1) skips the calculator launch recorded earlier.
    EXPECT_EQ(launcher.started.mid(1),
              (QStringList{u"/usr/bin/xdg-open "_s + home.file(u"新建文本文档.txt"_s),
                           u"/usr/bin/xdg-open "_s + home.file(u"新建文本文档(2).txt"_s)}));
    EXPECT_TRUE(QFile::exists(home.file(u"新建文本文档.txt"_s)));

    // With an editor installed it is started directly, with no file argument.
    launcher.installed = {u"mousepad"_s, u"xed"_s};
    Trigger(w, u"M:记事本"_s);
    EXPECT_EQ(launcher.started.last(), u"/usr/bin/mousepad"_s);

    launcher.installed.clear();
    launcher.started.clear();
    // With nothing installed each command shows its own info prompt and starts nothing.
    prompt->expect(Kind::Info,
                   u"提示"_s,
                   u"没有找到计算器程序,请先安装一个计算器(如 gnome-calculator 或 galculator)"_s);
    Trigger(w, u"M:计算器"_s);
    prompt->expect(Kind::Info,
                   u"提示"_s,
                   u"没有找到文本编辑器,请先安装一个文本编辑器(如 gedit 或 mousepad)"_s);
    Trigger(w, u"M:记事本"_s);
    EXPECT_TRUE(launcher.started.isEmpty());

    // Web pages go through openUrl rather than startDetached; help records nothing when no manual
    // is installed.
    Trigger(w, u"M:官方网站"_s);
    Trigger(w, u"M:在线留言"_s);
    Trigger(w, u"M:使用帮助"_s); // no manual installed: nothing
    EXPECT_EQ(launcher.urls,
              (QList<QUrl>{QUrl(u"https://www.morvique.cn"_s),
                           QUrl(u"https://www.morvique.cn/feedback"_s)}));
}

} // namespace
