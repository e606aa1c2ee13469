/*
 * Tests, on every engine, how levels are stored and edited. Empty numeric boxes are stored as zero
 * instead of the column defaults, and bad input raises a UserError with no row written. Change and
 * delete act on one level row by id and leave members alone. The Levels fixture adds a row counter
 * over t_member_dj, which the tests use to check what was written.
 */
#include <gtest/gtest.h>

#include "core/data/db.h"
#include "core/members/levels.h"
#include "core/usererror.h"
#include "engines.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

struct Levels : test::EngineTest
{
    // Counts every row of the level table, so a refusal can be shown to have written nothing.
    qint64 count()
    {
        return db.scalar(u"select count(*) from t_member_dj"_s).toLongLong();
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, Levels, test::AllEngines(), test::EngineName);

TEST_P(Levels, AddStoresTheBoxesAndEmptyNumbersAsZero)
{
    // The name is given with blanks around it and read back without them, so AddLevel trims it;
    // the points text keeps its fraction (1000.5).
    const qint64 gold = AddLevel(db, {u" 金卡 "_s, u"1000.5"_s, u"85"_s, u"常客"_s, true});
    // Empty points and a blank discount must both come back as 0 below.
    const qint64 plain = AddLevel(db, {u"普通"_s, u""_s, u" "_s, {}, false});

    const auto g = LevelById(db, gold);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name, u"金卡"_s);
    EXPECT_DOUBLE_EQ(g->points, 1000.5);
    EXPECT_EQ(g->discount, 85);
    EXPECT_TRUE(g->discountEnabled);
    EXPECT_EQ(g->remark, u"常客"_s);

    // The columns' own defaults (djzk 100) must not leak in: empty boxes mean 0.
    Query q(db, u"select djjf, djzk, zkqy from t_member_dj where id=:a"_s);
    q.bind(u"a"_s, plain);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.value(u"djjf"_s).toDouble(), 0.0);
    EXPECT_EQ(q.value(u"djzk"_s).toLongLong(), 0);
    EXPECT_EQ(q.value(u"zkqy"_s).toLongLong(), 0);

    // Both names are expected, in the order they were added.
    EXPECT_EQ(LevelNames(db), (QStringList{u"金卡"_s, u"普通"_s}));
}

TEST_P(Levels, RefusesBadInputAndWritesNothing)
{
    const struct
    {
        LevelInput input;
        QString message;
    } cases[] = {
        {{u"  "_s, u"1"_s, u"90"_s, {}, false}, u"请输入会员等级名称"_s},
        {{u"银卡"_s, u"abc"_s, u"90"_s, {}, false}, u"等级积分必须是数字，请重新输入"_s},
        {{u"银卡"_s, u"1"_s, u"9.5"_s, {}, false}, u"等级折扣只能输入整数，请重新输入"_s},
        {{u"银卡"_s, u"1"_s, u"-5"_s, {}, false}, u"等级折扣只能输入整数，请重新输入"_s},
    };
    // Each case must throw UserError with exactly its message. A call that returns normally is
    // reported as accepted. The fractional and the negative discount share one message, so a
    // negative discount is refused as not a whole number.
    for (const auto &c : cases) {
        try {
            AddLevel(db, c.input);
            ADD_FAILURE() << "accepted " << c.message.toStdString();
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // After all four refusals the table is still empty, so checking happens before anything is
    // inserted.
    EXPECT_EQ(count(), 0);
}

TEST_P(Levels, ChangeAndDeleteTouchOneLevelAndNoMember)
{
    const qint64 a = AddLevel(db, {u"金卡"_s, u"0"_s, u"85"_s, {}, true});
    // Two levels share a name on purpose: lookups by name take the first, while changes by id must
    // touch only one of them.
    const qint64 b = AddLevel(db, {u"金卡"_s, u"0"_s, u"70"_s, {}, true});
    // The member refers to its level by name (hydj) and carries its own copy of the discount.
    test::InsertMember(db, {.memberid = 1, .card = u"C1"_s, .hydj = u"金卡"_s, .djzk = 85});

    // Lookups by name take the first row with the name.
    EXPECT_EQ(FindLevel(db, u"金卡"_s)->id, a);

    UpdateLevel(db, a, {u"钻石卡"_s, u"5"_s, u"60"_s, u"x"_s, false});
    const auto changed = LevelById(db, a);
    EXPECT_EQ(changed->name, u"钻石卡"_s);
    EXPECT_EQ(changed->discount, 60);
    EXPECT_FALSE(changed->discountEnabled);
    EXPECT_EQ(LevelById(db, b)->discount, 70);
    // Once level a is renamed, b is the first row left with the old name.
    EXPECT_EQ(FindLevel(db, u"金卡"_s)->id, b);
    // Members keep the old level name.
    EXPECT_EQ(db.scalar(u"select hydj from t_member where memberid=1"_s).toString(), u"金卡"_s);

    DeleteLevel(db, b);
    EXPECT_FALSE(LevelById(db, b));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(db.scalar(u"select count(*) from t_member"_s).toLongLong(), 1);

    // Changing a deleted id raises UserError rather than doing nothing.
    EXPECT_THROW(UpdateLevel(db, b, {u"x"_s, {}, {}, {}, false}), UserError);
}

} // namespace
