/*
 * Drives the category window Tt_flwh and the CategoryTreePanel widget with real mouse and key
 * events over a small goods-class tree built in SetUp, then checks the tree, the edit boxes and
 * the rows in t_goods_class. The add and edit buttons work in two presses: the first opens the
 * boxes, and the second either saves or refuses. Each expected warning or notice is set on the
 * scripted prompt before the click that raises it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "builders.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/catalogue/f_flwh.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/categorypanel.h"
#include "ui/widgets/categorytree.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

struct FlwhFixture : test::WindowFixture
{

    // Builds 全部 → 美发 → {烫染, 剪发}. 剪发 is added last, which is why it shows first among 美发's
    // children.
    void SetUp() override
    {
        test::AddGoodsClass(ctx.db(), u"美发"_s, u"全部"_s);
        test::AddGoodsClass(ctx.db(), u"烫染"_s, u"美发"_s);
        test::AddGoodsClass(ctx.db(), u"剪发"_s, u"美发"_s);
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // returning void. A missing widget is reported by name and null is returned.
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void click(QWidget *w, const char *button)
    {
        QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
    }
    // Scrolls first so the item's visual rect lies inside the viewport. A missing node ends only
    // this helper, and the test goes on with the failure recorded.
    static void clickNode(CategoryTree *tree, const QString &name)
    {
        QTreeWidgetItem *item = tree->findNode(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        tree->scrollToItem(item);
        QTest::mouseClick(
            tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    static void type(QWidget *w, const char *box, const QString &text)
    {
        // QTest types ASCII only; the box takes the text as typed Chinese would arrive.
        auto *edit = child<QLineEdit>(w, box);
        // Clears first so the box holds only the new text, not what a click on a node put there.
        edit->clear();
        edit->insert(text);
    }
    QString parentOf(const QString &name)
    {
        Query q(ctx.db(), u"select parentname from t_goods_class where class=:a"_s);
        q.bind(u"a"_s, name);
        return q.first() ? q.text(u"parentname"_s) : u"<none>"_s;
    }
};

TEST_F(FlwhFixture, OpensExpandedWithTheTableOfItsMode)
{
    Tt_flwh w(ctx, 5);
    w.show();
    EXPECT_EQ(w.windowTitle(), u"类别维护"_s);
    QTreeWidgetItem *top = w.tree()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isExpanded());
    EXPECT_TRUE(w.tree()->findNode(u"美发"_s)->isExpanded());
    // Children in the reverse of the table's order.
    EXPECT_EQ(w.tree()->findNode(u"美发"_s)->child(0)->text(0), u"剪发"_s);
    // The name box stays read-only until add or edit is pressed.
    EXPECT_TRUE(child<QLineEdit>(&w, "edt11")->isReadOnly());

    // A click on a node fills the name box edt11, the parent box edt17 and the info line.
    clickNode(w.tree(), u"烫染"_s);
    EXPECT_EQ(child<QLineEdit>(&w, "edt11")->text(), u"烫染"_s);
    EXPECT_EQ(child<QLineEdit>(&w, "edt17")->text(), u"美发"_s);
    EXPECT_EQ(child<QLabel>(&w, "lblInfo")->text(), u"您当前操作的商品分类是:烫染"_s);

    // Each mode sets the caption, the name label and the table its kind reads, and modes 1 and 4
    // both land on t_bmfl. These windows are never shown, so only what the constructor sets is
    // checked.
    const struct
    {
        int mode;
        QString caption, nameLabel, table;
    } modes[] = {{1, u"部门维护"_s, u"部门名称"_s, u"t_bmfl"_s},
                 {3, u"类别维护"_s, u"类别名称"_s, u"t_kh_class"_s},
                 {4, u"部门维护"_s, u"部门名称"_s, u"t_bmfl"_s},
                 {8, u"仓库维护"_s, u"仓库名称"_s, u"t_store_info"_s}};
    for (const auto &m : modes) {
        Tt_flwh other(ctx, m.mode);
        EXPECT_EQ(other.windowTitle(), m.caption);
        EXPECT_EQ(child<QLabel>(&other, "lblName")->text(), m.nameLabel);
        EXPECT_EQ(CategoryTable(other.kind()).table, m.table);
    }
}

TEST_F(FlwhFixture, TwoClickAddAndRefusals)
{
    Tt_flwh w(ctx, 5);
    w.show();
    auto *add = child<QPushButton>(&w, "btnAdd");
    // The first press turns the button into a red 保存, opens edt11 for typing and gives it focus.
    click(&w, "btnAdd");
    EXPECT_EQ(add->text(), u"保存"_s);
    EXPECT_TRUE(add->styleSheet().contains(u"red"_s));
    EXPECT_FALSE(child<QLineEdit>(&w, "edt11")->isReadOnly());
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "edt11"));

    // A refusal that keeps the edit: the button still waits for its second press.
    type(&w, "edt11", u"美发"_s);
    type(&w, "edt17", u"无"_s);
    // The name 美发 is already taken.
    prompt->expect(Kind::Warning, u"提示"_s, u"\r该类型已经存在！"_s);
    click(&w, "btnAdd");
    EXPECT_EQ(add->text(), u"保存"_s);
    EXPECT_EQ(child<QLineEdit>(&w, "edt17")->text(), u"无"_s);

    // One that ends it: caption back, parent box cleared.
    type(&w, "edt17", u"全部"_s);
    prompt->expect(Kind::Warning, u"提示"_s, u"\r该类已经存在"_s);
    click(&w, "btnAdd");
    EXPECT_EQ(add->text(), u"新增"_s);
    EXPECT_TRUE(add->styleSheet().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(&w, "edt17")->text().isEmpty());

    // A fresh add puts 染发 under 烫染, with a percent sign and quotes in edt18. The save still goes
    // through, and the new node shows with its parent expanded.
    click(&w, "btnAdd");
    type(&w, "edt11", u"染发"_s);
    type(&w, "edt17", u"烫染"_s);
    type(&w, "edt18", u"50% 'off'"_s);
    click(&w, "btnAdd");
    EXPECT_EQ(add->text(), u"新增"_s);
    EXPECT_EQ(parentOf(u"染发"_s), u"烫染"_s);
    QTreeWidgetItem *node = w.tree()->findNode(u"染发"_s);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->parent()->isExpanded());
    EXPECT_TRUE(child<QLineEdit>(&w, "edt11")->isReadOnly());
}

TEST_F(FlwhFixture, RenameRemembersTheClickedNodeAndDeleteReports)
{
    Tt_flwh w(ctx, 5);
    w.show();
    // 美发 is renamed 发型 and keeps the parent 全部. Its child 烫染 follows the new name, and no row
    // called 美发 is left.
    clickNode(w.tree(), u"美发"_s);
    click(&w, "btnEdit");
    type(&w, "edt11", u"发型"_s);
    type(&w, "edt17", u"全部"_s);
    click(&w, "btnEdit");
    EXPECT_EQ(child<QPushButton>(&w, "btnEdit")->text(), u"修改"_s);
    EXPECT_EQ(parentOf(u"烫染"_s), u"发型"_s);
    EXPECT_EQ(parentOf(u"美发"_s), u"<none>"_s);

    // Moving a node below its own child is refused and leaves the tree as it was.
    clickNode(w.tree(), u"发型"_s);
    click(&w, "btnEdit");
    // 剪发 now sits under 发型, so this parent would make a loop.
    type(&w, "edt17", u"剪发"_s);
    prompt->expect(Kind::Warning, u"提示"_s, u"不能修改自身为自身下级分类的子类！！"_s);
    click(&w, "btnEdit");
    EXPECT_EQ(parentOf(u"发型"_s), u"全部"_s);

    // A leaf is deleted with a notice and its node leaves the tree. 全部 still has children, so
    // deleting it is refused.
    clickNode(w.tree(), u"剪发"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"\r删除成功"_s);
    click(&w, "btnDelete");
    EXPECT_EQ(w.tree()->findNode(u"剪发"_s), nullptr);
    clickNode(w.tree(), u"全部"_s);
    prompt->expect(Kind::Warning, u"提示"_s, u"对不起! 不能删除含有子类的分类！"_s);
    click(&w, "btnDelete");
}

TEST_F(FlwhFixture, ChoosingHandsTheNameBack)
{
    {
        Tt_flwh w(ctx, 5);
        w.show();
        clickNode(w.tree(), u"烫染"_s);
        click(&w, "btnChoose");
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.pickedCategory(), std::optional<QString>(u"烫染"_s));
    }
    {
        // A typed key in the tree chooses; the arrows only move.
        Tt_flwh w(ctx, 5);
        w.show();
        // Down from the expanded 美发 reaches its first child 剪发 and leaves the window open. Return
        // then picks that node and closes it.
        clickNode(w.tree(), u"美发"_s);
        QTest::keyClick(w.tree(), Qt::Key_Down);
        EXPECT_TRUE(w.isVisible());
        QTest::keyClick(w.tree(), Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.pickedCategory(), std::optional<QString>(u"剪发"_s));
    }
    {
        Tt_flwh w(ctx, 5);
        w.show();
        // With no node clicked, choosing closes the window but hands back no name.
        click(&w, "btnChoose");
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.pickedCategory().has_value());
    }
}

TEST_F(FlwhFixture, PanelIsCollapsedTogglesAndOffersSubtreeFilters)
{
    QWidget host;
    CategoryTreePanel panel(ctx, CategoryKind::ItemClasses, &host);
    // The panel is filled only by reload. Unlike Tt_flwh, it starts collapsed with its editing
    // part hidden.
    panel.reload();
    host.resize(260, 500);
    host.show();
    EXPECT_FALSE(panel.tree()->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(panel.editingShown());
    QTest::mouseClick(panel.toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(panel.editingShown());

    QSignalSpy filters(&panel, &CategoryTreePanel::nodeFilterChosen);
    QSignalSpy changed(&panel, &CategoryTreePanel::changed);
    // One click emits the node and every node below it in tree order, so 剪发 comes before 烫染.
    clickNode(panel.tree(), u"全部"_s);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters.at(0).at(0).toStringList(),
              (QStringList{u"全部"_s, u"美发"_s, u"剪发"_s, u"烫染"_s}));

    click(&panel, "btnClassAdd");
    type(&panel, "edt11", u"护理"_s);
    type(&panel, "edt17", u"全部"_s);
    // The second press saves. changed fires once, the new node appears and the reloaded tree stays
    // collapsed.
    click(&panel, "btnClassAdd");
    EXPECT_EQ(changed.size(), 1);
    EXPECT_NE(panel.tree()->findNode(u"护理"_s), nullptr);
    EXPECT_FALSE(panel.tree()->topLevelItem(0)->isExpanded());

    QTest::mouseClick(panel.toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(panel.editingShown());
}

} // namespace
