/*
 * Tests the rights editor `Tt_user_qx`: a user tree on one side and a check tree of rights on the
 * other, which is loaded for the chosen user. Ticks mark the editor as changed. Saving stores the
 * ticked rights and reports success or failure through prompts. Choosing another user while
 * changes are pending asks whether to save them first. A failed save keeps both the ticks and the
 * current user.
 */
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "core/admin/rights.h"
#include "test_main_fixture.h"
#include "test_user_fixture.h"
#include "ui/admin/f_user_qx.h"
#include "ui/app/fmain.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;

struct RightsEditor : test::UserWindowFixture
{
    std::unique_ptr<Tt_user_qx> window;

    Tt_user_qx &open()
    {
        window = std::make_unique<Tt_user_qx>(ctx, nullptr);
        window->show();
        return *window;
    }
    QTreeWidgetItem *userNode(const QString &text)
    {
        const auto found =
            window->usersTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        // Searches the whole tree for exact text and returns null when no node matches.
        return found.isEmpty() ? nullptr : found.first();
    }
    void tick(const QString &right, Qt::CheckState state = Qt::Checked)
    {
        // A missing right ends the current helper call with a fatal assertion.
        QTreeWidgetItem *node = window->rightNode(right);
        ASSERT_NE(node, nullptr) << right.toStdString();
        node->setCheckState(0, state);
    }
    void save()
    {
        window->findChild<QPushButton *>(u"btnSave"_s)->click();
    }
    QString label()
    {
        return window->findChild<QLabel *>(u"lblUser"_s)->text();
    }
};

TEST_F(RightsEditor, ShowsEveryoneButSysAndOpensOnTheLastUser)
{
    // A user named "sys" is added under the root department. The tree does not list it.
    addUser(5, u"sys"_s, u"sys"_s, u"全部"_s);
    Tt_user_qx &w = open();
    EXPECT_EQ(w.windowTitle(), u"权限设置"_s);
    QTreeWidgetItem *root = w.usersTree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), u"姓名"_s);
    QStringList users;
    for (int i = 0; i < root->childCount(); ++i)
        users << root->child(i)->text(0);
    EXPECT_EQ(users, (QStringList{u"系统管理员[1]"_s, u"张三[2]"_s, u"李四[3]"_s, u"王五[4]"_s}));
    // The editor opens on the last listed user, 王五 with id 4, and the label names that user.
    EXPECT_EQ(w.editedUser(), 4);
    EXPECT_EQ(label(), u"\"王五[4]\":权限设置"_s);

    // The check tree: the root, seven groups, 33 rights, all expanded and unticked for 王五.
    QTreeWidgetItem *all = w.rightsTree()->topLevelItem(0);
    EXPECT_EQ(all->text(0), u"全部权限"_s);
    EXPECT_EQ(all->childCount(), 7);
    int leaves = 0;
    for (int g = 0; g < all->childCount(); ++g) {
        EXPECT_TRUE(all->child(g)->isExpanded());
        leaves += all->child(g)->childCount();
    }
    // The leaf count is summed over the seven groups, and every group is expanded.
    EXPECT_EQ(leaves, 34); // with the owner's audit and the appointment book
    EXPECT_EQ(all->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(w.changed());

    // The administrator's shipped rights tick the whole tree.
    w.usersTree()->setCurrentItem(userNode(u"系统管理员[1]"_s));
    EXPECT_EQ(w.editedUser(), 1);
    EXPECT_EQ(all->checkState(0), Qt::Checked);
    EXPECT_EQ(label(), u"\"系统管理员[1]\":权限设置"_s);
}

TEST_F(RightsEditor, GrantingOneRightStoresItsGroupAndTheRootAndTakesEffectAtOnce)
{
    Tt_user_qx &w = open();
    tick(u"会员跟踪"_s);
    EXPECT_TRUE(w.changed());
    // One ticked right leaves the root partially checked.
    EXPECT_EQ(w.rightsTree()->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
    prompt->expect(Kind::Info, u"提示"_s, u"保存成功！"_s);
    save();
    EXPECT_FALSE(w.changed());
    QStringList rows = LoadRights(ctx.db(), 4);
    rows.sort();
    // Saving one right also stores its group and the root, which makes three rows in total.
    QStringList expected{u"会员跟踪"_s, u"会员维护"_s, u"全部权限"_s};
    expected.sort();
    EXPECT_EQ(rows, expected);

    // The main window lets 王五 run exactly the commands needing that right.
    QList<QString> opened;
    for (const QString &name : {u"Tt_member_gz"_s, u"Tt_member"_s})
        ctx.windows().add(name,
                          [&opened, name](AppContext &, const WindowOpening &, QWidget *parent) {
                              return std::make_unique<test::RecordingWindow>(
                                  [&opened, name] {
                                      opened << name;
                                      return int(QDialog::Rejected);
                                  },
                                  parent);
                          });
    // The main window checks the session user's stored rights, so 王五 can open the tracked window
    // but is refused member management.
    ctx.session() = Session{4, u"王五"_s, home.dataFile()};
    Tt_main main(ctx);
    main.action(u"会员跟踪"_s)->trigger();
    EXPECT_EQ(opened, QList<QString>{u"Tt_member_gz"_s});
    prompt->expect(Kind::Info, u"提示"_s, u"您没有[会员管理]权限，请联系系统管理赋予权限"_s);
    main.action(u"会员管理"_s)->trigger();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(RightsEditor, ChangedTicksAreOfferedForSavingWhenAnotherUserIsChosen)
{
    SaveRights(ctx.db(), ctx.session(), ctx.clock(), 3, {u"单据目录"_s});
    Tt_user_qx &w = open();
    tick(u"收费项目"_s);
    // A No answer discards the tick. User 4 stays without the right, and 李四's stored right is
    // loaded unchanged.
    prompt->expect(Kind::Question, u"提示"_s, u"权限已改变，是否保存修改？"_s, Prompt::Answer::No);
    w.usersTree()->setCurrentItem(userNode(u"李四[3]"_s));
    EXPECT_FALSE(HasRight(ctx.db(), 4, u"收费项目"_s));
    EXPECT_EQ(w.editedUser(), 3);
    EXPECT_EQ(w.rightNode(u"单据目录"_s)->checkState(0), Qt::Checked);
    EXPECT_EQ(w.rightNode(u"收费项目"_s)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(w.changed());

    // Unticking a whole group counts as a change too; Yes saves for the user being left.
    w.rightsTree()->topLevelItem(0)->child(3)->setCheckState(0, Qt::Unchecked);
    prompt->expect(Kind::Question, u"提示"_s, u"权限已改变，是否保存修改？"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"保存成功！"_s);
    w.usersTree()->setCurrentItem(userNode(u"张三[2]"_s));
    EXPECT_TRUE(LoadRights(ctx.db(), 3).isEmpty());
    EXPECT_EQ(w.editedUser(), 2);
    EXPECT_EQ(label(), u"\"张三[2]\":权限设置"_s);
}

TEST_F(RightsEditor, AFailedSaveKeepsThePreviousRightsAndSaysSo)
{
    SaveRights(ctx.db(), ctx.session(), ctx.clock(), 4, {u"单据目录"_s});
    // The trigger aborts every insert for user 4, which makes the save fail after the old rows are
    // gone.
    ctx.db().exec(u"create trigger no_rights before insert on t_user_qx when new.userid=4 "
                  "begin select raise(abort, 'disk full'); end"_s);
    Tt_user_qx &w = open();
    tick(u"会员管理"_s);
    // The failure is reported, never "保存成功！".
    prompt->expect(Kind::Error, u"提示"_s, u"保存失败，原有权限没有改变！"_s);
    save();
    EXPECT_TRUE(w.changed());
    // The earlier rights are back in full after the failure: the root, the group and the right.
    EXPECT_EQ(LoadRights(ctx.db(), 4), (QStringList{u"全部权限"_s, u"统计查询"_s, u"单据目录"_s}));

    // Choosing another user after a failed save stays with the unsaved ticks.
    prompt->expect(Kind::Question, u"提示"_s, u"权限已改变，是否保存修改？"_s);
    prompt->expect(Kind::Error, u"提示"_s, u"保存失败，原有权限没有改变！"_s);
    // The save behind the Yes answer fails, so the editor stays on user 4 and moves the tree's
    // selection back to 王五.
    w.usersTree()->setCurrentItem(userNode(u"李四[3]"_s));
    EXPECT_EQ(w.editedUser(), 4);
    EXPECT_EQ(w.usersTree()->currentItem(), userNode(u"王五[4]"_s));
}

} // namespace
