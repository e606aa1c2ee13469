/*
 * Checks that LoadCategoryTree nests t_goods_class rows by their parent names, drops nodes caught
 * in a parent loop, and throws DbError when the table name carries extra SQL.
 */
#include <gtest/gtest.h>

#include "builders.h"
#include "core/catalogue/categories.h"
#include "core/data/db.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Renders nodes as name(children), with commas between siblings, so a whole tree compares as one
// string.
QString Shape(const QList<CategoryNode> &nodes)
{
    QStringList parts;
    for (const CategoryNode &n : nodes)
        parts << (n.children.isEmpty() ? n.name : n.name + u'(' + Shape(n.children) + u')');
    return parts.join(u',');
}

class CategoryTree : public test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, CategoryTree, test::AllEngines(), test::EngineName);

TEST_P(CategoryTree, LoadsInReverseOrderAndCutsLoops)
{
    test::AddGoodsClass(db, u"美发"_s, u"全部"_s);
    test::AddGoodsClass(db, u"护理"_s, u"全部"_s);
    test::AddGoodsClass(db, u"烫染"_s, u"美发"_s);
    test::AddGoodsClass(db, u"剪发"_s, u"美发"_s);
    // Siblings come out in the reverse of the order in which they were added here.
    EXPECT_EQ(Shape(LoadCategoryTree(db, u"t_goods_class"_s, u"class"_s)),
              u"全部(护理,美发(剪发,烫染))"_s);

    // A category made its own ancestor does not hang the loader.
    db.exec(u"update t_goods_class set parentname='烫染' where class='美发'"_s);
    db.exec(u"insert into t_goods_class(class, parentname, isbase) values('染发', '烫染', 0)"_s);
    EXPECT_EQ(Shape(LoadCategoryTree(db, u"t_goods_class"_s, u"class"_s)), u"全部(护理)"_s);
    EXPECT_THROW(LoadCategoryTree(db, u"t_goods_class; drop table t_log"_s, u"class"_s), DbError);
}

} // namespace
