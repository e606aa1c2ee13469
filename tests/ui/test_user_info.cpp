/*
 * Tests the staff window `Tt_user_info` against the fixture's three users and the administrator:
 * the list and its columns, the picker modes, searching, departments, contacts, deleting, the
 * rights button, adding and editing through the editor, and printing and export. Each test opens a
 * fresh window through `open`, drives it through named child controls or public methods, and
 * checks the grids, the data file and the scripted prompts. Expected prompts are queued on
 * `prompt` before the action that raises them, and modal dialogs are answered by handlers queued
 * with `AnswerNextModal` before the call that opens them.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "clicks.h"
#include "core/data/config.h"
#include "test_main_fixture.h"
#include "test_user_fixture.h"
#include "ui/admin/f_user_fz.h"
#include "ui/admin/f_user_info.h"
#include "ui/admin/f_user_wh.h"
#include "ui/app/f_login.h"
#include "ui/widgets/categorytree.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/searchstrip.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;

struct UserInfo : test::UserWindowFixture
{
    // Holds the window under test; each `open` call replaces it, so the previous window is
    // destroyed first.
    std::unique_ptr<Tt_user_info> window;

    // Mode 2 is the management mode. The picker tests pass other modes and reopen in a loop.
    Tt_user_info &open(int mode = 2)
    {
        window = std::make_unique<Tt_user_info>(ctx, mode, nullptr);
        window->show();
        return *window;
    }
    // An absent control records a non-fatal failure that names it, and the null pointer is still
    // returned.
    template <typename T> T *child(const QString &name)
    {
        T *w = window->findChild<T *>(name);
        if (!w)
            ADD_FAILURE() << "no control " << name.toStdString();
        return w;
    }
    // The names are sorted so the comparisons do not depend on the grid's row order.
    QStringList names()
    {
        QStringList out;
        DataGrid *grid = window->usersGrid();
        for (int i = 0; i < grid->rowCount(); ++i)
            out << grid->value(i, u"name"_s).toString();
        out.sort();
        return out;
    }
    // Unlike `names`, the captions keep grid order, so the column order is part of each check.
    QStringList captions()
    {
        QStringList out;
        for (const ColumnSpec &c : window->usersGrid()->columns())
            out << c.caption;
        return out;
    }
    // Makes the row of the user named `name` current, as a click would.
    void selectUser(const QString &name)
    {
        DataGrid *grid = window->usersGrid();
        for (int i = 0; i < grid->rowCount(); ++i)
            if (grid->value(i, u"name"_s).toString() == name) {
                grid->setCurrentRow(i);
                return;
            }
        ADD_FAILURE() << "no row for " << name.toStdString();
    }
    // `rb2` selects exact matching and `rb1` selects contains matching. Return in the text box
    // runs the search with the chosen mode.
    void searchFor(int mode, const QString &text, bool exact)
    {
        SearchStrip *strip = window->searchStrip();
        strip->setCurrentMode(mode);
        (exact ? child<QRadioButton>(u"rb2"_s) : child<QRadioButton>(u"rb1"_s))->setChecked(true);
        strip->textBox()->setText(text);
        QTest::keyClick(strip->textBox(), Qt::Key_Return);
    }
};

TEST_F(UserInfo, ManagementModeListsEveryoneWithWagesAndStartsOnThePinyinLookup)
{
    // A lookup mode is stored before opening, yet the strip is expected to start on the pinyin
    // mode regardless.
    ctx.config().setLookupMode(QString::fromUtf16(Config::LookupKey::Users), u"按[姓名]"_s);
    Tt_user_info &w = open();
    EXPECT_EQ(w.windowTitle(), u"员工维护"_s);
    EXPECT_EQ(names(), (QStringList{u"张三"_s, u"李四"_s, u"王五"_s, u"系统管理员"_s}));
    EXPECT_EQ(captions(),
              (QStringList{u"部门"_s,
                           u"用户编号"_s,
                           u"姓名"_s,
                           u"性别"_s,
                           u"年龄"_s,
                           u"身份证"_s,
                           u"出生日期"_s,
                           u"职务"_s,
                           u"工资"_s,
                           u"津贴"_s,
                           u"上岗日期"_s,
                           u"代号"_s,
                           u"备注"_s}));
    // The window opens on the pinyin lookup and gives the text box the focus, so typing starts a
    // search at once.
    EXPECT_EQ(w.searchStrip()->modeList()->currentText(), u"按[拼音码]"_s);
    EXPECT_EQ(w.focusWidget(), w.searchStrip()->textBox());
    EXPECT_FALSE(child<QPushButton>(u"btnPick"_s)->isVisible());
    EXPECT_TRUE(child<QPushButton>(u"btnRights"_s)->isVisible());
    EXPECT_TRUE(w.departmentTree()->isVisible());
    EXPECT_EQ(w.departmentTree()->topLevelItem(0)->text(0), u"全部"_s);

    // Choosing a mode remembers it, clears the box and focuses it.
    w.searchStrip()->textBox()->setText(u"x"_s);
    // Choosing index 2 by key should store that mode under the users key and empty the box that
    // was given "x" above.
    test::ChooseByKey(w.searchStrip()->modeList(), 2);
    EXPECT_EQ(ctx.config().lookupMode(QString::fromUtf16(Config::LookupKey::Users)), u"按[姓名]"_s);
    EXPECT_TRUE(w.searchStrip()->textBox()->text().isEmpty());
}

TEST_F(UserInfo, PickerModesHideTheCommandsAndReturnTheChosenUser)
{
    // Each of these modes is a picker. The loop reopens the window for each one, and
    // `SCOPED_TRACE` names the failing mode.
    for (int mode : {8, 9, 18, 22}) {
        SCOPED_TRACE(mode);
        Tt_user_info &w = open(mode);
        EXPECT_EQ(w.windowTitle(), u"员工选择"_s);
        EXPECT_EQ(child<QLabel>(u"cxlbl5"_s)->text(), u"员工选择"_s);
        // Picker modes drop the wage and allowance columns from the grid.
        EXPECT_FALSE(captions().contains(u"工资"_s));
        EXPECT_FALSE(captions().contains(u"津贴"_s));
        for (const QString &name : {u"btnRights"_s,
                                    u"btnUserAdd"_s,
                                    u"btnUserDelete"_s,
                                    u"btnContactAdd"_s,
                                    u"btnCalc"_s,
                                    u"btnPrint"_s,
                                    u"btnExport"_s,
                                    u"deptArea"_s})
            EXPECT_FALSE(child<QWidget>(name)->isVisible()) << name.toStdString();
        EXPECT_TRUE(child<QPushButton>(u"btnPick"_s)->isVisible());
        EXPECT_EQ(w.focusWidget(), w.usersGrid()->view());

        selectUser(u"李四"_s);
        // Return on the grid accepts the dialog with the current row. 李四 has id 3, and the fixture
        // sets the number to id × 10, giving "30".
        QTest::keyClick(w.usersGrid()->view(), Qt::Key_Return);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        ASSERT_TRUE(w.pickedUser());
        EXPECT_EQ(w.pickedUser()->userId, 3);
        EXPECT_EQ(w.pickedUser()->userNumber, u"30"_s);
        EXPECT_EQ(w.pickedUser()->name, u"李四"_s);
    }
    // Modes without an opener keep the management commands.
    open(3);
    EXPECT_TRUE(child<QPushButton>(u"btnPick"_s)->isVisible());
    EXPECT_TRUE(child<QPushButton>(u"btnUserAdd"_s)->isVisible());
}

TEST_F(UserInfo, LoginChoosesAUserThroughThePicker)
{
    // The login window opens the picker by this registered name, so the factory has to be
    // registered before the button is pressed.
    RegisterWindow<Tt_user_info>(ctx.windows(), u"Tt_user_info"_s);
    Tt_login login(ctx);
    login.show();
    auto *pickButton = login.findChild<QPushButton *>(u"btnPickUser"_s);
    ASSERT_TRUE(pickButton->isEnabled());
    // The handler runs when the picker goes modal. It checks the `PickOnly` mode, makes 王五's row
    // current and presses the pick button.
    test::AnswerNextModal<QDialog>([](QDialog *d) {
        auto *picker = qobject_cast<Tt_user_info *>(d);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->mode(), Tt_user_info::PickOnly);
        DataGrid *grid = picker->usersGrid();
        for (int i = 0; i < grid->rowCount(); ++i)
            if (grid->value(i, u"name"_s).toString() == u"王五"_s)
                grid->setCurrentRow(i);
        picker->findChild<QPushButton *>(u"btnPick"_s)->click();
    });
    pickButton->click();
    // 王五 has id 4, so the number handed back to the login box is "40". Focus then moves on to the
    // password box.
    EXPECT_EQ(login.findChild<QLineEdit *>(u"userNumber"_s)->text(), u"40"_s);
    EXPECT_EQ(login.findChild<QLabel *>(u"userName"_s)->text(), u"王五"_s);
    EXPECT_EQ(login.focusWidget(), login.findChild<QLineEdit *>(u"password"_s));
}

TEST_F(UserInfo, SearchesAndDepartments)
{
    Tt_user_info &w = open();
    // Mode 1 searches by id. An empty id with contains matching lists all four users, while exact
    // matching lists none.
    searchFor(1, {}, false); // contains, no id: everyone
    EXPECT_EQ(w.usersGrid()->rowCount(), 4);
    searchFor(1, {}, true); // exact, no id: no one
    EXPECT_EQ(w.usersGrid()->rowCount(), 0);
    searchFor(1, u"3"_s, true);
    EXPECT_EQ(names(), QStringList{u"李四"_s});

    // The id box takes digits only.
    w.searchStrip()->setCurrentMode(1);
    w.searchStrip()->textBox()->clear();
    // Only the digit survives the typed keys "a2'", so the box accepts digits alone.
    QTest::keyClicks(w.searchStrip()->textBox(), u"a2'"_s);
    EXPECT_EQ(w.searchStrip()->textBox()->text(), u"2"_s);
    // Pasted text gets past the keys and is refused.
    prompt->expect(Kind::Info, u"提示"_s, u"按[代号]查询只能输入整数，请重新输入"_s);
    // `setText` skips the key filter. The search itself then refuses the non-integer text with the
    // queued info prompt.
    searchFor(1, u"2 or 1=1"_s, false);

    // Mode 0 matches the pinyin code: "Z" finds 张三, whose code is "zs".
    searchFor(0, u"Z"_s, false);
    EXPECT_EQ(names(), QStringList{u"张三"_s});
    // Quote characters in a name search are matched as text, so this input finds no rows.
    searchFor(2, u"' or ''='"_s, false);
    EXPECT_EQ(w.usersGrid()->rowCount(), 0);
    searchFor(2, u"李"_s, false);
    EXPECT_EQ(names(), QStringList{u"李四"_s});

    // A department covers those below it; its boxes show the node.
    CategoryTree *tree = w.departmentTree();
    // 烫染组 sits under 美发部, so clicking 美发部 lists 张三 and 李四. `edt11` shows the node and `edt17`
    // shows its parent.
    test::ClickItem(tree, tree->findNode(u"美发部"_s));
    EXPECT_EQ(names(), (QStringList{u"张三"_s, u"李四"_s}));
    EXPECT_EQ(child<QLineEdit>(u"edt11"_s)->text(), u"美发部"_s);
    EXPECT_EQ(child<QLineEdit>(u"edt17"_s)->text(), u"全部"_s);
    test::ClickItem(tree, tree->findNode(u"全部"_s));
    EXPECT_EQ(w.usersGrid()->rowCount(), 4);
}

TEST_F(UserInfo, TheDepartmentPanelEditsTheTreeAndReopensTheList)
{
    Tt_user_info &w = open();
    // The toggle shows the department editing area, which starts hidden.
    auto *toggle = child<QPushButton>(u"btnClassOps"_s);
    EXPECT_EQ(toggle->text(), u"分类操作"_s);
    EXPECT_FALSE(child<QWidget>(u"classEditArea"_s)->isVisible());
    toggle->click();
    EXPECT_TRUE(child<QWidget>(u"classEditArea"_s)->isVisible());

    test::ClickItem(w.departmentTree(), w.departmentTree()->findNode(u"前台"_s));
    EXPECT_EQ(w.usersGrid()->rowCount(), 1);
    auto *add = child<QPushButton>(u"btnClassAdd"_s);
    // The first press only unlocks the boxes. The second press, after they are filled, adds the
    // node.
    add->click(); // first press: the boxes become writable
    child<QLineEdit>(u"edt11"_s)->setText(u"收银\"台"_s);
    child<QLineEdit>(u"edt17"_s)->setText(u"前台"_s);
    add->click();
    // The new name contains a double quote, and it still reaches the tree. After the add, the grid
    // returns to all four users.
    EXPECT_NE(w.departmentTree()->findNode(u"收银\"台"_s), nullptr);
    EXPECT_EQ(w.usersGrid()->rowCount(), 4); // the opening list again

    // The root cannot go.
    test::ClickItem(w.departmentTree(), w.departmentTree()->findNode(u"全部"_s));
    // The root has children, so deleting it is refused with a warning and nothing is removed.
    prompt->expect(Kind::Warning, u"提示"_s, u"对不起! 不能删除含有子类的分类！"_s);
    child<QPushButton>(u"btnClassDelete"_s)->click();
}

TEST_F(UserInfo, ContactsFollowTheCurrentUser)
{
    AddContact(ctx.db(), 2, test::Mobile(u"139"_s));
    AddContact(ctx.db(), 3, test::Mobile(u"138"_s));
    Tt_user_info &w = open();
    selectUser(u"张三"_s);
    // The caption names the current user, and the contacts grid holds only that user's contact.
    EXPECT_EQ(child<QLabel>(u"lblContacts"_s)->text(), u"\"张三\"联系信息:"_s);
    ASSERT_EQ(w.contactsGrid()->rowCount(), 1);
    EXPECT_EQ(w.contactsGrid()->value(0, u"yddh"_s).toString(), u"139"_s);
    // Refresh lists the contacts of both users, two rows, not only the current user's.
    child<QPushButton>(u"btnContactRefresh"_s)->click();
    EXPECT_EQ(w.contactsGrid()->rowCount(), 2);

    // Adding through the editor.
    selectUser(u"王五"_s);
    // The contact editor opens with the current user's name and id (王五, 4). The office number is
    // typed key by key and saved with its apostrophe intact.
    test::AnswerNextModal<QDialog>([](QDialog *d) {
        auto *editor = qobject_cast<Tt_user_fz *>(d);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->findChild<QLineEdit *>(u"edtName"_s)->text(), u"王五"_s);
        EXPECT_EQ(editor->findChild<QLineEdit *>(u"edtUserId"_s)->text(), u"4"_s);
        QTest::keyClicks(editor->findChild<QLineEdit *>(u"edtOffice"_s), u"010'1"_s);
        editor->findChild<QPushButton *>(u"btnSave"_s)->click();
    });
    w.addContact();
    ASSERT_EQ(w.contactsGrid()->rowCount(), 1);
    EXPECT_EQ(w.contactsGrid()->value(0, u"bgdh"_s).toString(), u"010'1"_s);

    // Deleting asks with the contact's name.
    prompt->expect(
        Kind::Question, u"小提示"_s, u"确定删除员工\"王五\"通讯信息吗?"_s, Prompt::Answer::No);
    // A No answer keeps the row, and the default Yes answer on the next call removes it. The two
    // contacts added at the start stay in `t_user_fz`.
    w.deleteContact();
    EXPECT_EQ(w.contactsGrid()->rowCount(), 1);
    prompt->expect(Kind::Question, u"小提示"_s, u"确定删除员工\"王五\"通讯信息吗?"_s);
    w.deleteContact();
    EXPECT_EQ(w.contactsGrid()->rowCount(), 0);
    EXPECT_EQ(count(u"select count(*) from t_user_fz"_s), 2);
}

TEST_F(UserInfo, DeletingUsers)
{
    SaveRights(ctx.db(), ctx.session(), ctx.clock(), 3, {u"单据目录"_s});
    AddContact(ctx.db(), 3, test::Mobile(u"138"_s));
    Tt_user_info &w = open();

    // The administrator can be neither deleted nor edited, and each refusal has its own info
    // prompt.
    selectUser(u"系统管理员"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"【系统管理员】不能进行删除操作"_s);
    w.deleteUser();
    prompt->expect(Kind::Info, u"提示"_s, u"【系统管理员】不能进行修改操作"_s);
    w.editUser();

    // The operator at work cannot delete himself.
    ctx.session() = Session{2, u"张三"_s, home.dataFile()};
    selectUser(u"张三"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"【张三】是当前登录的操作员,不能删除"_s);
    w.deleteUser();

    selectUser(u"李四"_s);
    prompt->expect(
        Kind::Question, u"小提示"_s, u"确定删除员工\"李四\"信息吗?"_s, Prompt::Answer::No);
    // A No answer leaves all four rows. The Yes answer that follows removes 李四 together with the
    // rights and contact rows stored for id 3.
    w.deleteUser();
    EXPECT_EQ(w.usersGrid()->rowCount(), 4);
    prompt->expect(Kind::Question, u"小提示"_s, u"确定删除员工\"李四\"信息吗?"_s);
    w.deleteUser();
    EXPECT_EQ(names(), (QStringList{u"张三"_s, u"王五"_s, u"系统管理员"_s}));
    EXPECT_EQ(count(u"select count(*) from t_user_qx where userid=3"_s), 0);
    EXPECT_EQ(count(u"select count(*) from t_user_fz where userid=3"_s), 0);
}

TEST_F(UserInfo, RightsButtonNeedsTheRightExceptForTheAdministrator)
{
    QList<int> opened;
    // The rights window is replaced by a recorder that logs the mode it was opened with and
    // returns Rejected without showing anything.
    ctx.windows().add(u"Tt_user_qx"_s,
                      [&](AppContext &, const WindowOpening &opening, QWidget *parent) {
                          const int mode = opening.mode;
                          return std::make_unique<test::RecordingWindow>(
                              [&opened, mode] {
                                  opened << mode;
                                  return int(QDialog::Rejected);
                              },
                              parent);
                      });
    // The administrator holds no rights at all here.
    ctx.db().exec(u"delete from t_user_qx"_s);
    open();
    selectUser(u"李四"_s);
    child<QPushButton>(u"btnRights"_s)->click();
    EXPECT_EQ(opened.size(), 1);

    // The rights are checked at each click, so a session change and a later grant take effect
    // without reopening the window.
    ctx.session() = Session{2, u"张三"_s, home.dataFile()};
    prompt->expect(Kind::Info, u"提示"_s, u"您没有[权限管理]权限，请联系系统管理赋予权限"_s);
    child<QPushButton>(u"btnRights"_s)->click();
    EXPECT_EQ(opened.size(), 1);
    SaveRights(ctx.db(), ctx.session(), ctx.clock(), 2, {u"权限管理"_s});
    child<QPushButton>(u"btnRights"_s)->click();
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(UserInfo, AddingAndEditingThroughTheEditorRefreshTheList)
{
    Tt_user_info &w = open();
    // Add opens the editor in mode 1, and this handler fills the three required boxes and saves.
    // The list then shows five rows.
    test::AnswerNextModal<QDialog>([this](QDialog *d) {
        auto *editor = qobject_cast<Tt_user_wh *>(d);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->mode(), 1);
        editor->findChild<QLineEdit *>(u"edtName"_s)->setText(u"赵六"_s);
        editor->findChild<QLineEdit *>(u"edtDept"_s)->setText(u"前台"_s);
        editor->findChild<QLineEdit *>(u"edtNumber"_s)->setText(u"60"_s);
        prompt->expect(Kind::Info, u"提示"_s, u"操作成功"_s);
        editor->findChild<QPushButton *>(u"btnSave"_s)->click();
    });
    w.addUser();
    EXPECT_EQ(w.usersGrid()->rowCount(), 5);

    selectUser(u"赵六"_s);
    // Edit opens the editor in mode 2 on the current row. The renamed user shows up in the
    // refreshed list.
    test::AnswerNextModal<QDialog>([this](QDialog *d) {
        auto *editor = qobject_cast<Tt_user_wh *>(d);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->mode(), 2);
        EXPECT_EQ(editor->findChild<QLineEdit *>(u"edtName"_s)->text(), u"赵六"_s);
        editor->findChild<QLineEdit *>(u"edtName"_s)->setText(u"赵六一"_s);
        prompt->expect(Kind::Info, u"提示"_s, u"操作成功"_s);
        editor->findChild<QPushButton *>(u"btnSave"_s)->click();
    });
    w.editUser();
    EXPECT_TRUE(names().contains(u"赵六一"_s));
}

TEST_F(UserInfo, PrintMenuAndExport)
{
    Tt_user_info &w = open();
    QStringList items;
    // The menu holds exactly four actions in a fixed order: two design entries followed by two
    // print entries.
    for (QAction *a : w.printMenu()->actions())
        items << a->text();
    EXPECT_EQ(items,
              (QStringList{u"<员工信息表>设计"_s,
                           u"<员工联系表>设计"_s,
                           u"<员工信息表>打印"_s,
                           u"<员工联系表>打印"_s}));

    const QString target = home.file(u"users.txt"_s);
    // The scripted file dialog answers with this path, so the export writes there and the test
    // reads the file back.
    files->answer(target);
    child<QToolButton>(u"btnExport"_s)->click();
    const QString text = QString::fromUtf8(test::ReadAll(target));
    EXPECT_TRUE(text.contains(u"系统管理员"_s));
    EXPECT_TRUE(text.contains(u"王五"_s));
}

} // namespace
