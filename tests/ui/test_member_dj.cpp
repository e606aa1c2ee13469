/*
 * Tests the member level windows: Tt_member_dj_wh, which adds or changes a level, and
 * Tt_member_dj, the level list whose mode makes it a maintenance list (1) or a picker (2). The
 * fixture's SetUp provides two levels, so counts start at 2. Prompts are queued before each button
 * press, and results are read back through FindLevel, the grid and SQL counts.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "core/members/levels.h"
#include "test_member_fixture.h"
#include "ui/members/f_member_dj.h"
#include "ui/members/f_member_dj_wh.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

struct LevelWindows : test::MemberWindowTest
{
    // Finds a line edit by object name, recording a failure but still returning null when it is
    // missing.
    static QLineEdit *box(QWidget &w, const QString &name)
    {
        auto *b = w.findChild<QLineEdit *>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
};

TEST_F(LevelWindows, EditorAddsLevelsAndStaysOpen)
{
    Tt_member_dj_wh editor(ctx, 0, nullptr);
    EXPECT_EQ(editor.helpBox(), u"会员等级"_s);
    editor.show();
    // The name box holds the focus when the editor opens.
    EXPECT_EQ(editor.focusWidget(), box(editor, u"cxtxtdt1"_s));

    // The name is required.
    prompt->expect(Kind::Info, u"提示"_s, u"请输入会员等级名称"_s);
    button(editor, u"btn1"_s)->click();
    // The refused save leaves only the two fixture levels.
    EXPECT_EQ(count(u"select count(*) from t_member_dj"_s), 2);

    // Enter moves on; the discount box takes digits only; empty points become 0.
    box(editor, u"cxtxtdt1"_s)->insert(u"银卡"_s);
    // Return in each box moves the focus on, so two presses reach the discount box.
    QTest::keyClick(box(editor, u"cxtxtdt1"_s), Qt::Key_Return);
    QTest::keyClick(box(editor, u"cxtxtdt2"_s), Qt::Key_Return);
    QLineEdit *discount = box(editor, u"cxtxtdt3"_s);
    EXPECT_EQ(editor.focusWidget(), discount);
    QTest::keyClicks(discount, u"9.5"_s);
    // Only the digits of 9.5 are kept, giving 95, which is stored as the discount.
    EXPECT_EQ(discount->text(), u"95"_s);
    editor.findChild<QCheckBox *>(u"cxchckbx1"_s)->setChecked(true);
    prompt->expect(Kind::Info, u"提示"_s, u"会员等级新增成功"_s);
    button(editor, u"btn1"_s)->click();
    const auto silver = FindLevel(ctx.db(), u"银卡"_s);
    ASSERT_TRUE(silver);
    EXPECT_EQ(silver->discount, 95);
    // The points box was left empty and is saved as 0.
    EXPECT_EQ(silver->points, 0);
    EXPECT_TRUE(silver->discountEnabled);
    // After a successful add the editor stays open and clears its boxes and check box for the next
    // level.
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(box(editor, u"cxtxtdt1"_s)->text().isEmpty());
    EXPECT_FALSE(editor.findChild<QCheckBox *>(u"cxchckbx1"_s)->isChecked());

    // An empty discount is stored as 0, and shown so.
    box(editor, u"cxtxtdt1"_s)->insert(u"体验卡"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"会员等级新增成功"_s);
    // Enter on the focused "保存" saves, as the Enter chain ends there.
    button(editor, u"btn1"_s)->setFocus();
    // The discount box is empty this time, so the level saved by this key press must read back
    // with discount 0.
    QTest::keyClick(button(editor, u"btn1"_s), Qt::Key_Return);
    EXPECT_EQ(FindLevel(ctx.db(), u"体验卡"_s)->discount, 0);

    box(editor, u"cxtxtdt1"_s)->insert(u"坏卡"_s);
    box(editor, u"cxtxtdt2"_s)->insert(u"很多"_s);
    // A non-numeric points value is refused with a message and nothing is stored.
    prompt->expect(Kind::Info, u"提示"_s, u"等级积分必须是数字，请重新输入"_s);
    button(editor, u"btn1"_s)->click();
    EXPECT_FALSE(FindLevel(ctx.db(), u"坏卡"_s));
}

TEST_F(LevelWindows, MaintenanceListChangesAndDeletes)
{
    // A member on the first fixture level shows later that changing and deleting that level leaves
    // member rows alone.
    test::AddMemberRow(ctx.db(), {1, u"C1"_s, u"张三"_s});
    // Mode 1 opens the list for maintenance, with the pick button btn4 hidden.
    Tt_member_dj list(ctx, 1);
    list.show();
    ASSERT_EQ(list.grid()->rowCount(), 2);
    EXPECT_FALSE(button(list, u"btn4"_s)->isVisible());
    EXPECT_EQ(button(list, u"btnExit"_s)->text(), u"退出(Esc)"_s);
    const QStringList menu = [&] {
        QStringList texts;
        for (QAction *a : list.findChild<QMenu *>(u"pm1"_s)->actions())
            texts << a->text();
        return texts;
    }();
    EXPECT_TRUE(menu.contains(u"<会员等级>设计"_s));
    EXPECT_TRUE(menu.contains(u"<会员等级>打印"_s));

    // Enter in the maintenance grid does nothing; "修改" changes the current level.
    list.grid()->setCurrentRow(0);
    // AnswerNextModal is set up before btn2 is clicked, so the modal editor is handled by the
    // callback instead of blocking the test.
    QTest::keyClick(list.grid()->view(), Qt::Key_Return);
    test::AnswerNextModal<QDialog>(
        [&](QDialog *editor) {
            EXPECT_EQ(box(*editor, u"cxtxtdt1"_s)->text(), u"金卡"_s);
            EXPECT_EQ(box(*editor, u"cxtxtdt3"_s)->text(), u"85"_s);
            box(*editor, u"cxtxtdt1"_s)->setText(u"金卡VIP"_s);
            prompt->expect(Kind::Info, u"提示"_s, u"会员等级修改成功"_s);
            button(*editor, u"btn1"_s)->click();
            // After saving a change the editor still has to be closed, here by reject.
            EXPECT_TRUE(editor->isVisible()); // the change editor stays open too
            editor->reject();
        },
        u"Tt_member_dj_wh"_s);
    button(list, u"btn2"_s)->click();
    // The list shows the new name once the editor has closed.
    EXPECT_EQ(list.grid()->value(0, u"hydj"_s).toString(), u"金卡VIP"_s);

    // Delete asks first; No keeps the level.
    const QString question = u"确定删除会员等级\"金卡VIP\"信息吗?"_s;
    // The question quotes the current level's name; No leaves both rows.
    prompt->expect(Kind::Question, u"小提示"_s, question, Prompt::Answer::No);
    button(list, u"btn3"_s)->click();
    EXPECT_EQ(list.grid()->rowCount(), 2);
    prompt->expect(Kind::Question, u"小提示"_s, question, Prompt::Answer::Yes);
    prompt->expect(Kind::Info, u"提示"_s, u"删除成功！"_s);
    button(list, u"btn3"_s)->click();
    EXPECT_EQ(list.grid()->rowCount(), 1);
    // The member row keeps its old level text through both the rename and the delete.
    EXPECT_EQ(count(u"select count(*) from t_member where hydj='金卡'"_s), 1);
}

TEST_F(LevelWindows, PickerReturnsTheChosenLevel)
{
    // Enter at once, without a click, chooses the first level.
    {
        // Mode 2 opens as a picker with the grid holding the focus.
        Tt_member_dj first(ctx, 2);
        first.show();
        ASSERT_NE(first.focusWidget(), nullptr);
        EXPECT_EQ(first.focusWidget(), first.grid()->view());
        // Return with no row chosen picks the first row and accepts the dialog.
        QTest::keyClick(first.focusWidget(), Qt::Key_Return);
        EXPECT_EQ(first.result(), QDialog::Accepted);
        ASSERT_TRUE(first.pickedLevel());
        EXPECT_EQ(first.pickedLevel()->name, first.grid()->value(0, u"hydj"_s).toString());
    }

    Tt_member_dj picker(ctx, 2);
    picker.show();
    EXPECT_TRUE(button(picker, u"btn4"_s)->isVisible());
    picker.grid()->setCurrentRow(1);
    // Row 1 is the second fixture level, at the full discount of 100.
    QTest::keyClick(picker.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    ASSERT_TRUE(picker.pickedLevel());
    EXPECT_EQ(picker.pickedLevel()->name, u"普通卡"_s);
    EXPECT_EQ(picker.pickedLevel()->discount, 100);

    // Nothing to choose in an empty list.
    ctx.db().exec(u"delete from t_member_dj"_s);
    // With no levels, the pick button leaves pickedLevel empty and the dialog open.
    Tt_member_dj empty(ctx, 2);
    empty.show();
    button(empty, u"btn4"_s)->click();
    EXPECT_FALSE(empty.pickedLevel());
    EXPECT_TRUE(empty.isVisible());
}

} // namespace
