/*
 * Tests, per engine, of adding, renaming or moving, and deleting categories. Each refusal is
 * thrown as a CategoryRefusal, and its message and keepsEditing flag are compared together as a
 * pair. Two views of the data are checked: shape() renders the loaded tree for a kind, and rows()
 * lists the raw item-class rows, which must not change when an edit is refused. The last tests
 * show that names holding quotes and SQL text are stored as plain text, and that the same
 * functions work on each kind's own table.
 */
#include <gtest/gtest.h>

#include "builders.h"
#include "core/catalogue/categories.h"
#include "core/catalogue/categoryedit.h"
#include "core/data/db.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Same renderer as in the tree loader test: name(children), with siblings joined by commas.
QString Shape(const QList<CategoryNode> &nodes)
{
    QStringList parts;
    for (const CategoryNode &n : nodes)
        parts << (n.children.isEmpty() ? n.name : n.name + u'(' + Shape(n.children) + u')');
    return parts.join(u',');
}

struct CategoryEditFixture : test::EngineTest
{
    // Looks up the kind's table and name column, so shape works for every tree and defaults to
    // item classes.
    QString shape(CategoryKind kind = CategoryKind::ItemClasses)
    {
        const CategoryTableInfo &t = CategoryTable(kind);
        return Shape(LoadCategoryTree(db, t.table, t.nameColumn));
    }
    // Rows come out as class|parentname|isbase|bz, sorted by class and joined by ';'. A null
    // parent or remark shows as empty text, as in "全部||1|" for the root.
    QString rows()
    {
        QStringList out;
        Query q(db, u"select class, parentname, isbase, bz from t_goods_class order by class"_s);
        q.exec();
        while (q.next())
            out << q.text(u"class"_s) + u'|' + q.text(u"parentname"_s) + u'|' + q.text(u"isbase"_s)
                       + u'|' + q.text(u"bz"_s);
        return out.join(u';');
    }
    // Adds an item class under the given parent, with an optional remark.
    void add(const QString &name, const QString &parent, const QString &remark = {})
    {
        AddCategory(db, CategoryKind::ItemClasses, {name, parent, remark});
    }
    // The refusal's text and whether it keeps the edit open; "" when nothing was refused.
    template <typename F> std::pair<QString, bool> refusal(F &&f)
    {
        // Exceptions other than CategoryRefusal are not caught here, so they fail the test.
        try {
            f();
        } catch (const CategoryRefusal &e) {
            return {e.message(), e.keepsEditing()};
        }
        return {QString(), false};
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, CategoryEditFixture, test::AllEngines(), test::EngineName);

TEST_P(CategoryEditFixture, FirstAddOnAnEmptyTableCreatesOnlyTheRoot)
{
    db.exec(u"delete from t_goods_class"_s);
    // On an empty table the first add creates only the root 全部 and reports Root, without adding
    // 美发. Repeating the same call then adds 美发 and reports Node.
    EXPECT_EQ(AddCategory(db, CategoryKind::ItemClasses, {u"美发"_s, u"全部"_s, u"x"_s}),
              CategoryAdded::Root);
    // The root row has isbase 1 and no parent or remark.
    EXPECT_EQ(rows(), u"全部||1|"_s);
    EXPECT_EQ(AddCategory(db, CategoryKind::ItemClasses, {u"美发"_s, u"全部"_s, u"x"_s}),
              CategoryAdded::Node);
    EXPECT_EQ(shape(), u"全部(美发)"_s);
}

TEST_P(CategoryEditFixture, ParentAllOrNoneAndTrimmedFields)
{
    // Name, parent and remark are all trimmed. A parent of 无 or an empty parent makes a top-level
    // row with isbase 1 and no parent, as 外卖 and 杂项 show.
    add(u" 美发 "_s, u" 全部 "_s, u" 头发 "_s);
    add(u"外卖"_s, u"无"_s);
    add(u"杂项"_s, QString());
    EXPECT_EQ(rows(), u"全部||1|;外卖||1|;杂项||1|;美发|全部|0|头发"_s);
    EXPECT_EQ(shape(), u"全部(美发),外卖,杂项"_s);
    EXPECT_EQ(CategoryRemark(db, CategoryKind::ItemClasses, u"美发"_s), u"头发"_s);
}

TEST_P(CategoryEditFixture, AddRefusals)
{
    add(u"美发"_s, u"全部"_s);
    const std::pair<QString, bool> none{QString(), false};
    // The cases cover a blank name, a name already under 全部, an unknown parent, and existing names
    // added at top level, which get a different message. A leading \r is part of some expected
    // texts.
    struct Case
    {
        CategoryFields fields;
        QString text;
        bool keeps;
    } cases[] = {
        {{u"  "_s, u"全部"_s, {}}, u"\r请输入类别名称！"_s, true},
        {{u"美发"_s, u"全部"_s, {}}, u"\r该类已经存在"_s, false},
        {{u"烫染"_s, u"不存在"_s, {}}, u"该上级不存在！！请查阅后重新输入"_s, false},
        {{u"美发"_s, u"无"_s, {}}, u"\r该类型已经存在！"_s, true},
        {{u"全部"_s, QString(), {}}, u"\r该类型已经存在！"_s, true},
    };
    for (const Case &c : cases) {
        const auto r = refusal([&] {
            AddCategory(db, CategoryKind::ItemClasses, c.fields);
        });
        EXPECT_EQ(r, std::make_pair(c.text, c.keeps)) << c.fields.name.toStdString();
    }
    // None of the refused adds changed the tree.
    EXPECT_EQ(shape(), u"全部(美发)"_s);
}

TEST_P(CategoryEditFixture, RenameMovesChildrenButNotItems)
{
    add(u"美发"_s, u"全部"_s);
    add(u"烫染"_s, u"美发"_s);
    add(u"剪发"_s, u"美发"_s);
    add(u"护理"_s, u"全部"_s);
    test::AddItem(db, {1, u"烫发"_s, u"tf"_s, u"美发"_s, {}, {}, 200});

    // Renaming 美发 to 发型 under 护理 carries 烫染 and 剪发 along, because their parent names follow the
    // rename.
    RenameOrMoveCategory(db, CategoryKind::ItemClasses, u"美发"_s, {u"发型"_s, u"护理"_s, u"r"_s});
    EXPECT_EQ(shape(), u"全部(护理(发型(剪发,烫染)))"_s);
    // The item keeps the old name and so hangs under no node any more.
    Query q(db, u"select class from t_goods_info where goodsid=1"_s);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(u"class"_s), u"美发"_s);

    // Parent "无" makes it a top-level node; its children still follow.
    RenameOrMoveCategory(db, CategoryKind::ItemClasses, u"发型"_s, {u"造型"_s, u"无"_s, {}});
    EXPECT_EQ(shape(), u"全部(护理),造型(剪发,烫染)"_s);
    // A top-level node stores isbase 1 and a null parent.
    Query top(db, u"select isbase, parentname from t_goods_class where class='造型'"_s);
    ASSERT_TRUE(top.first());
    EXPECT_EQ(top.integer(u"isbase"_s), 1);
    EXPECT_TRUE(top.isNull(u"parentname"_s));
}

TEST_P(CategoryEditFixture, RenameRefusals)
{
    add(u"美发"_s, u"全部"_s);
    add(u"烫染"_s, u"美发"_s);
    add(u"卷发"_s, u"烫染"_s);
    add(u"护理"_s, u"全部"_s);
    // Snapshot of the raw rows; after all the refusals below, the rows must match it exactly.
    const QString before = rows();
    // Refused cases: an empty new or old name, a node as its own parent, a name already used under
    // any parent or at top level, an unknown parent, and a parent inside the node's own subtree,
    // such as 全部 under its grandchild 卷发.
    struct Case
    {
        QString old;
        CategoryFields fields;
        QString text;
        bool keeps;
    } cases[] = {
        {u"美发"_s, {u""_s, u"全部"_s, {}}, u"请选择将要修改的分类!谢谢!!"_s, true},
        {u""_s, {u"新类"_s, u"全部"_s, {}}, u"请选择将要修改的分类!谢谢!!"_s, true},
        {u"美发"_s, {u"美发"_s, u"美发"_s, {}}, u"不能修改自身为自身的子类！！"_s, true},
        {u"美发"_s, {u"护理"_s, u"全部"_s, {}}, u"所修改的类名称已经存在！"_s, false},
        // A duplicate is refused also on the top-level branches.
        {u"美发"_s, {u"护理"_s, u""_s, {}}, u"所修改的类名称已经存在！"_s, false},
        {u"美发"_s, {u"护理"_s, u"无"_s, {}}, u"所修改的类名称已经存在！"_s, false},
        {u"美发"_s,
         {u"美发"_s, u"不存在"_s, {}},
         u"所修改的上级不存在！！请查阅后重新输入"_s,
         true},
        // Below its own child or grandchild the subtree would hang from nothing.
        {u"美发"_s, {u"美发"_s, u"烫染"_s, {}}, u"不能修改自身为自身下级分类的子类！！"_s, true},
        {u"全部"_s, {u"全部"_s, u"卷发"_s, {}}, u"不能修改自身为自身下级分类的子类！！"_s, true},
    };
    for (const Case &c : cases) {
        const auto r = refusal([&] {
            RenameOrMoveCategory(db, CategoryKind::ItemClasses, c.old, c.fields);
        });
        EXPECT_EQ(r, std::make_pair(c.text, c.keeps))
            << c.old.toStdString() << " -> " << c.fields.name.toStdString();
    }
    EXPECT_EQ(rows(), before);
    // Keeping the name while moving is no duplicate.
    RenameOrMoveCategory(db, CategoryKind::ItemClasses, u"烫染"_s, {u"烫染"_s, u"护理"_s, {}});
    // 烫染 moves under 护理 together with its child 卷发.
    EXPECT_EQ(shape(), u"全部(护理(烫染(卷发)),美发)"_s);
}

TEST_P(CategoryEditFixture, DeleteRefusalsAndItemsLeftAlone)
{
    add(u"美发"_s, u"全部"_s);
    add(u"烫染"_s, u"美发"_s);
    test::AddItem(db, {1, u"烫发"_s, u"tf"_s, u"烫染"_s, {}, {}, 200});
    // Returns only the refusal message, which is empty when the delete went through.
    const auto del = [&](const QString &name) {
        return refusal([&] {
                   DeleteCategory(db, CategoryKind::ItemClasses, name);
               })
            .first;
    };
    // An empty or unknown name gets the same refusal, and a node with children, the root included,
    // is refused until they are gone.
    EXPECT_EQ(del(QString()), u"\r请选择将要删除的分类！"_s);
    EXPECT_EQ(del(u"没有"_s), u"\r请选择将要删除的分类！"_s);
    EXPECT_EQ(del(u"美发"_s), u"对不起! 不能删除含有子类的分类！"_s);
    EXPECT_EQ(del(u"全部"_s), u"对不起! 不能删除含有子类的分类！"_s);
    EXPECT_EQ(del(u"烫染"_s), QString());
    EXPECT_EQ(del(u"美发"_s), QString());
    // Once it has no children, 全部 is still refused by its name.
    EXPECT_EQ(del(u"全部"_s), u"对不起! 不能删除[全部]！"_s);
    EXPECT_EQ(shape(), u"全部"_s);
    // The item filed under 烫染 survives the deletion of its category.
    EXPECT_EQ(db.scalar(u"select count(*) from t_goods_info"_s).toInt(), 1);
}

TEST_P(CategoryEditFixture, NamesAreTextNotSql)
{
    // Quotes, % and _ characters and an injected statement are used as names, each the parent of
    // the next, so the tree nests four deep.
    const QStringList names = {u"a'b"_s, u"\"q\""_s, u"50%_off"_s, u"x'); drop table t_log; --"_s};
    QString parent = u"全部"_s;
    for (const QString &n : names) {
        add(n, parent, n);
        parent = n;
    }
    EXPECT_EQ(shape(), u"全部(a'b(\"q\"(50%_off(x'); drop table t_log; --))))"_s);
    EXPECT_EQ(CategoryRemark(db, CategoryKind::ItemClasses, u"50%_off"_s), u"50%_off"_s);
    // t_log still exists, so no name was run as SQL.
    EXPECT_TRUE(db.tableNames().contains(u"t_log"_s));
    RenameOrMoveCategory(db, CategoryKind::ItemClasses, u"50%_off"_s, {u"5%"_s, u"a'b"_s, {}});
    // Moved under a'b as 5%, the node keeps its child and is listed before "q" among a'b's
    // children.
    EXPECT_EQ(shape(), u"全部(a'b(5%(x'); drop table t_log; --),\"q\"))"_s);
}

// The other trees run the same code on their own table and name column.
TEST_P(CategoryEditFixture, EveryTreeUsesItsOwnTable)
{
    // For each kind, the same add, add-child, rename and delete steps must give the same shape in
    // that kind's own table.
    for (CategoryKind kind : {CategoryKind::Departments,
                              CategoryKind::Stores,
                              CategoryKind::CustomerClasses,
                              CategoryKind::ItemClasses}) {
        const CategoryTableInfo &t = CategoryTable(kind);
        SCOPED_TRACE(t.table.toStdString());
        AddCategory(db, kind, {u"一"_s, u"全部"_s, {}});
        AddCategory(db, kind, {u"二"_s, u"一"_s, {}});
        RenameOrMoveCategory(db, kind, u"一"_s, {u"甲"_s, u"全部"_s, {}});
        EXPECT_EQ(shape(kind), u"全部(甲(二))"_s);
        DeleteCategory(db, kind, u"二"_s);
        EXPECT_EQ(shape(kind), u"全部(甲)"_s);
    }
    // Only the Stores table's click prefix is checked here.
    EXPECT_EQ(CategoryTable(CategoryKind::Stores).clickPrefix, u"您当前操作的仓库是:"_s);
}

} // namespace
